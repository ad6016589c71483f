#include "Admin.h"

#include <ctime>
#include <iostream>
#include <nlohmann/json.hpp>

#include "Catalog.h"

namespace pelluvia::server {
namespace {

struct AdminState {
  Notice notice;
  int64_t withdrawSeq = 0;
  std::string adAppid;
  nlohmann::json adRecord;
  std::string banner, inst, video, native, dialog;
  std::function<int(Store&)> action;
};

}  // namespace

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
  set->callback([state, set] {
    nlohmann::json record = nlohmann::json::parse(DefaultAdTypeJson());
    const std::pair<const char*, const char*> fields[] = {{"--banner-type", "banner_type"},
                                                          {"--inst-type", "inst_type"},
                                                          {"--videoad-type", "videoad_type"},
                                                          {"--nativead-type", "nativead_type"},
                                                          {"--dialogad-type", "dialogad_type"}};
    for (const auto& [flag, key] : fields) {
      if (set->count(flag) > 0) record[key] = set->get_option(flag)->as<std::string>();
    }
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

  CLI::App* codes = app.add_subcommand("codes", "Transfer codes")->require_subcommand(1);
  codes->add_subcommand("purge", "Delete expired, used and revoked codes")->callback([state] {
    state->action = [](Store& store) {
      std::cout << store.PurgeCodes(static_cast<int64_t>(std::time(nullptr))) << " removed\n";
      return 0;
    };
  });
  codes->add_subcommand("stats", "Count codes by state, as JSON")->callback([state] {
    state->action = [](Store& store) {
      const CodeStats s = store.Stats(static_cast<int64_t>(std::time(nullptr)));
      std::cout << nlohmann::json{{"active", s.active}, {"used", s.used}, {"revoked", s.revoked}, {"expired", s.expired}}
                       .dump()
                << "\n";
      return 0;
    };
  });

  return [state, openStore] {
    if (!state->action) return -1;
    std::unique_ptr<Store> store = openStore();
    return state->action(*store);
  };
}

}  // namespace pelluvia::server
