/*
 * Defines the command-line subcommands that maintain the server's store: notices, house ads,
 * ad-type records, page views, push statistics, transfer codes and backups. Work happens in two
 * phases that share one AdminState. While the command line is parsed, options write into that
 * state and the chosen subcommand's callback stores an action there, without touching the store.
 * The function returned by AddAdminCommands is called after parsing; it opens the store, runs the
 * stored action and passes on its exit code. Actions return 0 for success, 1 when the item to
 * withdraw is not found and 2 for values they refuse.
 */
#include "Admin.h"

#include <ctime>
#include <iostream>
#include <nlohmann/json.hpp>

#include "Catalog.h"
#include "TransferService.h"
#include "PageViewCounter.h"
#include "rules/WebAddress.h"

namespace pelluvia::server {
namespace {

// Options are bound to these fields by reference, so the object must stay at one address from
// registration until the action has run. The shared pointers held by the callbacks and by the
// returned function see to that.
struct AdminState {
  Notice notice;
  HouseAd houseAd;
  int64_t withdrawHouseAdSeq = 0;
  std::string fromDay, toDay;
  bool json = false;
  int64_t withdrawSeq = 0;
  std::string adAppid;
  nlohmann::json adRecord;
  std::string banner, inst, video, native, dialog;
  std::string backupPath;
  // Empty until a subcommand's callback sets it; if several callbacks run in one parse, the last
  // one wins.
  std::function<int(Store&)> action;
};

// Both limits count bytes, not characters: a title of three-byte UTF-8 characters reaches 120
// after 40 of them.
constexpr size_t kMaxHouseAdTitleBytes = 120;
constexpr size_t kMaxHouseAdTextBytes = 600;

// Tests the shape only: ten characters, dashes at positions 4 and 7, digits everywhere else.
// 2024-05-01 passes and 2024-5-1 fails on its length. Month and day ranges are not looked at.
bool IsDay(const std::string& day) {
  if (day.size() != 10 || day[4] != '-' || day[7] != '-') return false;
  for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
    if (day[i] < '0' || day[i] > '9') return false;
  return true;
}

// What the game can show and open; a reason when it cannot.
std::string HouseAdProblem(const HouseAd& a) {
  // The checks run in order and the first failure is the one reported; an empty string means there
  // is no problem. The text and both addresses may be empty, so addresses are checked only when
  // given.
  if (a.title.empty()) return "--title must not be empty";
  if (a.title.size() > kMaxHouseAdTitleBytes) return "--title is longer than " + std::to_string(kMaxHouseAdTitleBytes) + " bytes";
  if (a.text.size() > kMaxHouseAdTextBytes) return "--text is longer than " + std::to_string(kMaxHouseAdTextBytes) + " bytes";
  if (!a.linkUrl.empty() && !IsWebAddress(a.linkUrl)) return "--link-url must be an http or https address";
  if (!a.imageUrl.empty() && !IsWebAddress(a.imageUrl)) return "--image-url must be an http or https address";
  return "";
}

void AddHouseAdCommands(CLI::App& app, const std::shared_ptr<AdminState>& state) {
  CLI::App* housead = app.add_subcommand("housead", "Publish, list and withdraw house ads (the maker's own "
                                                    "announcements and games, shown in the game's ad spaces)")
                          ->require_subcommand(1);
  CLI::App* publish = housead->add_subcommand("publish", "Publish a house ad (shown after the ones before it)");
  publish->add_option("--id", state->houseAd.id, "House-ad id")->required();
  publish->add_option("--title", state->houseAd.title, "Title (the native ad cuts it to its width)")->required();
  publish->add_option("--text", state->houseAd.text, "Text");
  publish->add_option("--link-url", state->houseAd.linkUrl, "Address a tap opens (http or https)");
  publish->add_option("--image-url", state->houseAd.imageUrl, "Picture address (PNG or JPEG, http or https)");
  publish->add_option("--appid", state->houseAd.appid, "Only for this app id (default: all)");
  publish->add_option("--osname", state->houseAd.osname, "Only for this system (default: all)");
  publish->add_option("--version", state->houseAd.version, "Only for this version (default: all)");
  // Runs during parsing, so it only records what to do. The checks, the time stamp and the write
  // wait until the store is open.
  publish->callback([state] {
    state->action = [state](Store& store) {
      // A refused ad is reported on standard error and leaves the store unwritten. Standard output
      // then stays empty, so a script reading the result does not take the message for one.
      if (const std::string problem = HouseAdProblem(state->houseAd); !problem.empty()) {
        std::cerr << problem << "\n";
        return 2;
      }
      state->houseAd.publishedAt = static_cast<int64_t>(std::time(nullptr));
      std::cout << store.PublishHouseAd(state->houseAd) << "\n";
      return 0;
    };
  });
  housead->add_subcommand("list", "List published house ads as JSON lines")->callback([state] {
    state->action = [](Store& store) {
      for (const HouseAd& a : store.ListHouseAds()) {
        // An indent of -1 keeps each record on one line. The replace handler puts the Unicode
        // replacement character in place of invalid UTF-8; the default handler would throw and end
        // the listing part way.
        std::cout << nlohmann::json{{"seq", a.seq},         {"id", a.id},           {"title", a.title},
                                    {"text", a.text},       {"link_url", a.linkUrl}, {"image_url", a.imageUrl},
                                    {"appid", a.appid},     {"osname", a.osname},   {"version", a.version},
                                    {"published_at", a.publishedAt}}
                         .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)
                  << "\n";
      }
      return 0;
    };
  });
  CLI::App* withdraw = housead->add_subcommand("withdraw", "Withdraw a house ad by its seq (from list)");
  withdraw->add_option("seq", state->withdrawHouseAdSeq)->required();
  withdraw->callback([state] {
    state->action = [state](Store& store) {
      if (store.WithdrawHouseAd(state->withdrawHouseAdSeq)) return 0;
      std::cerr << "no published house ad with seq " << state->withdrawHouseAdSeq << "\n";
      return 1;
    };
  });
}

void AddPageViewCommand(CLI::App& app, const std::shared_ptr<AdminState>& state) {
  CLI::App* views = app.add_subcommand("pageviews", "Page views counted by the collector, per day (UTC) and page");
  views->add_option("--from", state->fromDay, "First day, YYYY-MM-DD (default: 30 days ago)");
  views->add_option("--to", state->toDay, "Last day, YYYY-MM-DD (default: today)");
  views->add_flag("--json", state->json, "JSON lines instead of a table");
  views->callback([state] {
    state->action = [state](Store& store) {
      const int64_t now = static_cast<int64_t>(std::time(nullptr));
      // The default range is worked out when the action runs: on 31 March, going back 30 days of
      // 86,400 seconds gives 1 March. Either end can be given without the other.
      const std::string from = state->fromDay.empty() ? UtcDay(now - 30 * 86'400) : state->fromDay;
      const std::string to = state->toDay.empty() ? UtcDay(now) : state->toDay;
      // Tested after the defaults are filled in, so an omitted flag is not mistaken for a
      // malformed day.
      if (!IsDay(from) || !IsDay(to)) {
        std::cerr << "--from and --to take days as YYYY-MM-DD\n";
        return 2;
      }
      const std::vector<PageViewCount> counts = store.PageViews(from, to);
      if (state->json) {
        for (const PageViewCount& c : counts)
          std::cout << nlohmann::json{{"day", c.day}, {"page", c.page}, {"views", c.views}}.dump() << "\n";
        // Returns before the table heading, so JSON output holds nothing but records, and no lines
        // at all when there are no counts.
        return 0;
      }
      std::cout << "day\tpage\tviews\n";
      for (const PageViewCount& c : counts) std::cout << c.day << "\t" << c.page << "\t" << c.views << "\n";
      return 0;
    };
  });
}

// Formats Unix seconds as UTC whatever the machine's time zone: 86400 gives 1970-01-02T00:00:00Z.
// That is 20 characters and a terminator for a four-digit year, well within the buffer.
std::string UtcTime(int64_t seconds) {
  const time_t t = static_cast<time_t>(seconds);
  tm utc{};
  gmtime_r(&t, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

void AddPushCommand(CLI::App& app, const std::shared_ptr<AdminState>& state) {
  CLI::App* push = app.add_subcommand("push", "Reminder schedules of browser games (Web Push)")->require_subcommand(1);
  push->add_subcommand("stats", "Subscriptions and reminders waiting to be sent, as JSON")->callback([state] {
    state->action = [](Store& store) {
      const int64_t now = static_cast<int64_t>(std::time(nullptr));
      const PushQueueStats s = store.PushStats(now);
      // next_at is a JSON null when the store gives no next time, so the key is present either way
      // and a reader need not test for it.
      std::cout << nlohmann::json{{"subscriptions", s.subscriptions},
                                  {"reminders", s.reminders},
                                  {"retrying", s.retrying},
                                  {"due_now", s.dueNow},
                                  {"next_at", s.nextAt ? nlohmann::json(UtcTime(*s.nextAt)) : nlohmann::json()}}
                       .dump()
                << "\n";
      return 0;
    };
  });
}

}  // namespace

// Takes a way to open the store instead of an open one, so a help request or a parsing error need
// not open it. The caller must parse with the app before calling the returned function, since
// parsing is what sets the action.
std::function<int()> AddAdminCommands(CLI::App& app, std::function<std::unique_ptr<Store>()> openStore) {
  auto state = std::make_shared<AdminState>();

  CLI::App* notice = app.add_subcommand("notice", "Publish, list and withdraw notices")->require_subcommand(1);
  CLI::App* publish = notice->add_subcommand("publish", "Publish a notice (offered after the ones before it)");
  publish->add_option("--id", state->notice.id, "Notice id (the game remembers it as seen)")->required();
  publish->add_option("--text", state->notice.text, "Body text")->required();
  publish->add_option("--link-url", state->notice.linkUrl, "Address opened by the dialog's OK");
  publish->add_option("--image-url", state->notice.imageUrl, "Picture address; empty for none");
  publish->add_option("--appid", state->notice.appid, "Only for this app id (default: all)");
  publish->add_option("--osname", state->notice.osname, "Only for this system (default: all)");
  publish->add_option("--version", state->notice.version, "Only for this version (default: all)");
  publish->callback([state] {
    state->action = [state](Store& store) {
      // Stamped as the action runs, just before the write, so the publishing time comes from this
      // machine's clock and not from an option.
      state->notice.publishedAt = static_cast<int64_t>(std::time(nullptr));
      std::cout << store.PublishNotice(state->notice) << "\n";
      return 0;
    };
  });
  notice->add_subcommand("list", "List published notices as JSON lines")->callback([state] {
    state->action = [](Store& store) {
      for (const Notice& n : store.ListNotices()) {
        std::cout << nlohmann::json{{"seq", n.seq},         {"id", n.id},           {"text", n.text},
                                    {"link_url", n.linkUrl}, {"image_url", n.imageUrl}, {"appid", n.appid},
                                    {"osname", n.osname},    {"version", n.version},    {"published_at", n.publishedAt}}
                         .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)
                  << "\n";
      }
      return 0;
    };
  });
  CLI::App* withdraw = notice->add_subcommand("withdraw", "Withdraw a notice by its seq (from list)");
  withdraw->add_option("seq", state->withdrawSeq)->required();
  withdraw->callback([state] {
    // The number is read from the state when the action runs, not copied when the command is
    // registered.
    state->action = [state](Store& store) {
      if (store.WithdrawNotice(state->withdrawSeq)) return 0;
      std::cerr << "no published notice with seq " << state->withdrawSeq << "\n";
      return 1;
    };
  });

  CLI::App* adtype = app.add_subcommand("adtype", "Ad-type records")->require_subcommand(1);
  CLI::App* set = adtype->add_subcommand("set", "Set an app's ad-type record (unset fields take the default)");
  set->add_option("--appid", state->adAppid, "App id (empty: requests without one)")->required();
  set->add_option("--banner-type", state->banner);
  set->add_option("--inst-type", state->inst);
  set->add_option("--videoad-type", state->video);
  set->add_option("--nativead-type", state->native);
  set->add_option("--dialogad-type", state->dialog, "Empty switches the dialog ad off");
  // The raw pointer to the subcommand is used only inside its own callback, while the app that
  // owns it is still alive.
  set->callback([state, set] {
    // Starts from the default record and not from the one stored for this app, so a field set by
    // an earlier run returns to its default unless its flag is given again.
    nlohmann::json record = nlohmann::json::parse(DefaultAdTypeJson());
    const std::pair<const char*, const char*> fields[] = {{"--banner-type", "banner_type"},
                                                          {"--inst-type", "inst_type"},
                                                          {"--videoad-type", "videoad_type"},
                                                          {"--nativead-type", "nativead_type"},
                                                          {"--dialogad-type", "dialogad_type"}};
    for (const auto& [flag, key] : fields) {
      // Counting occurrences tells an omitted flag from one given an empty value: leaving out
      // --dialogad-type keeps the default, while giving it "" stores an empty string. The value is
      // read from the option itself.
      if (set->count(flag) > 0) record[key] = set->get_option(flag)->as<std::string>();
    }
    // The record is captured by value because it is a local of the callback, which has returned by
    // the time the action runs.
    state->action = [state, record](Store& store) {
      store.SetAdType({state->adAppid, record.dump()});
      std::cout << record.dump() << "\n";
      return 0;
    };
  });
  adtype->add_subcommand("list", "List ad-type records")->callback([state] {
    state->action = [](Store& store) {
      for (const AdTypeEntry& e : store.ListAdTypes()) std::cout << e.appid << "\t" << e.recordJson << "\n";
      return 0;
    };
  });

  AddHouseAdCommands(app, state);
  AddPageViewCommand(app, state);
  AddPushCommand(app, state);

  CLI::App* codes = app.add_subcommand("codes", "Transfer codes")->require_subcommand(1);
  codes->add_subcommand("purge", "Delete expired and revoked codes, and used ones past the retry grace")->callback([state] {
    state->action = [](Store& store) {
      // The retry grace comes from a default-constructed TransferLimits, so changing that default
      // also changes which used codes this command removes.
      std::cout << store.PurgeCodes(static_cast<int64_t>(std::time(nullptr)), TransferLimits{}.redeemGraceSeconds)
                << " removed\n";
      return 0;
    };
  });
  codes->add_subcommand("stats", "Count codes by state, as JSON")->callback([state] {
    state->action = [](Store& store) {
      // The current time is passed in because whether a code has expired depends on the moment of
      // counting.
      const CodeStats s = store.Stats(static_cast<int64_t>(std::time(nullptr)));
      std::cout << nlohmann::json{{"active", s.active}, {"used", s.used}, {"revoked", s.revoked}, {"expired", s.expired}}
                       .dump()
                << "\n";
      return 0;
    };
  });

  CLI::App* backup = app.add_subcommand("backup", "Copy the SQLite store, consistently, while the server runs");
  backup->add_option("file", state->backupPath, "The copy to make (must not exist; made readable by its owner only)")
      ->required();
  backup->callback([state] {
    state->action = [state](Store& store) {
      // The path is printed only after Backup returns, so an exception from it leaves standard
      // output empty.
      store.Backup(state->backupPath);
      std::cout << state->backupPath << "\n";
      return 0;
    };
  });

  return [state, openStore] {
    // No admin subcommand was chosen. -1 differs from the codes the actions return, so the caller
    // can tell this case apart and carry on with something else.
    if (!state->action) return -1;
    // The store lives for this one action and is destroyed on return, after the exit code has been
    // worked out.
    std::unique_ptr<Store> store = openStore();
    return state->action(*store);
  };
}

}  // namespace pelluvia::server
