// pelluvia-server: the maker's server (notices, house ads, ad-type records, save transfer by code,
// the page-view collector, reminders for the browser game by Web Push).
// Without a subcommand it serves; the subcommands administer the same store.
#include <malloc.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <signal.h>

#include <CLI/CLI.hpp>
#include <cctype>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <optional>
#include <spdlog/spdlog.h>
#include <thread>

#include "AccessLog.h"
#include "Admin.h"
#include "Catalog.h"
#include "CodeHasher.h"
#include "Collector.h"
#include "HttpFront.h"
#include "WebFiles.h"
#include "ServerConfig.h"
#include "TransferService.h"
#include "push/PushRoutes.h"
#include "push/PushSender.h"
#include "push/PushService.h"
#include "storage/Store.h"

namespace fs = std::filesystem;
using namespace pelluvia::server;

namespace {

// Picks the folder for the default SQLite file and, with --postgres, for the key files. A variable
// set to an empty string counts as unset. With HOME=/home/app and no XDG_DATA_HOME the result is
// /home/app/.local/share/pelluvia. Only the path is worked out here; nothing is created.
fs::path DataDir() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return fs::path(xdg) / "pelluvia";
  if (const char* home = std::getenv("HOME"); home && *home) return fs::path(home) / ".local/share/pelluvia";
  return fs::current_path();
}

// Re-reads published content while serving, until told to stop.
class Refresher {
 public:
  Refresher(Catalog& catalog, int periodMs) : thread_([this, &catalog, periodMs] {
      std::unique_lock lock(mutex_);
      // wait_for returns what the predicate says: false once the period has passed, which means
      // reload, and true after stop_ is set, which ends the thread. The predicate also absorbs
      // spurious wakeups.
      while (!wake_.wait_for(lock, std::chrono::milliseconds(periodMs), [this] { return stop_; })) {
        // Unlocked during the reload so the destructor can set stop_ meanwhile; its join still
        // waits for the reload under way to end.
        lock.unlock();
        try {
          if (catalog.Refresh()) spdlog::info("published content reloaded");
        } catch (const std::exception& error) {
          // An exception leaving a thread's function would end the process. Logged here, it costs
          // one round, and the next period tries again.
          spdlog::error("reload failed: {}", error.what());
        }
        lock.lock();
      }
    }) {}
  ~Refresher() {
    {
      // Setting stop_ under the mutex closes the gap between the thread's test of stop_ and its
      // sleep; otherwise the notification could be lost and the join would last up to a full
      // period.
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }

 private:
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;
  // Declared last on purpose: the thread starts in the constructor and uses the members above at
  // once, so they must be built before it.
  std::thread thread_;
};

// SIGTERM and SIGINT end the server gracefully. They are blocked in every thread (so set before
// any thread starts) and taken by one waiter.
sigset_t StopSignals() {
  // main blocks this set and the waiter in Serve waits on it. The two must match, since sigwait
  // needs its signals blocked.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGINT);
  return signals;
}

// Runs the server until it is stopped and returns the exit code: 0 after a stop, 1 when listening
// failed. The caller must have blocked the stop signals already. Later objects hold references to
// earlier ones, so the order of the declarations is also the order that makes their destruction
// work.
int Serve(const ServerConfig& config, Store& store, const std::string& keyFile) {
  CodeHasher hasher(LoadCodeKey(keyFile));
  Catalog catalog(store);
  // The first load runs on this thread before anything listens. An exception here ends the start
  // through main's handler, whereas Refresher only logs later ones.
  catalog.Refresh();
  // The hasher is moved from and must not be used below.
  TransferService transfer(store, std::move(hasher), config.limits);
  PageViewCounter pageViews(store, config.pageViewFlushMs);
  HitForwarder forwarder(config.forward);
  if (forwarder.enabled())
    spdlog::info("page views are forwarded to {} for {}", config.forward.endpoint, config.forward.measurementId);
  Collector collector(pageViews, forwarder, config.collectPerMinute);
  if (config.accessLog) StartAccessLog();
  HttpFront front(config, store, catalog, transfer, collector);
  // Empty unless push is enabled, yet at function scope because the routes and the sender use them
  // until the end. The key comes first since the service is built from it.
  std::optional<VapidKey> pushKey;
  std::optional<PushService> push;
  if (config.push.enabled) {
    pushKey.emplace(VapidKey::LoadOrCreate(config.push.keyFile));
    push.emplace(store, *pushKey, config.push);
    AddPushRoutes(front, *push);
    if (config.push.subject.empty())
      spdlog::warn("push: no --vapid-subject: push services may refuse pushes without a contact");
    if (config.push.allowLoopback) spdlog::warn("push: loopback and http endpoints are allowed (tests only)");
  }
  // AddWebRoutes does its work as an argument of this log call. The arguments are evaluated
  // whatever the log level, so removing the message would remove the /play/ routes too.
  if (!config.webDir.empty())
    spdlog::info("the browser game: {} files from {} under /play/", AddWebRoutes(front, config.webDir), config.webDir);

  const sigset_t signals = StopSignals();
  std::thread waiter([&front, signals] {
    int received = 0;
    // A stop signal that arrived before this thread started is still pending, because it is
    // blocked, and is taken here at once.
    sigwait(&signals, &received);
    if (received == SIGTERM || received == SIGINT) {
      spdlog::info("signal {}: stopping", received);
      // This is an ordinary thread and not a signal handler, so logging and taking locks are
      // allowed.
      front.Stop();
    }
  });

  int code = 0;
  {
    // The inner scope ends the background work as soon as Run returns: the push sender goes first,
    // then the refresher, while the catalog, store and key they use still exist.
    Refresher refresher(catalog, config.refreshMs);
    std::optional<PushSender> pushSender;
    if (push) pushSender.emplace(store, *pushKey, config.push);
    if (!front.Run()) {
      spdlog::error("cannot listen on {}:{}", config.host, config.port);
      code = 1;
    }
  }
  // The waiter is still in sigwait when listening failed: wake it with a signal of its own set.
  if (code != 0) kill(getpid(), SIGTERM);
  // The waiter holds a reference to front, so it must finish before front is destroyed. Destroying
  // a thread that was not joined would also terminate the process.
  waiter.join();
  spdlog::info("stopped");
  spdlog::shutdown();
  return code;
}

}  // namespace

// Sets process-wide limits first, then declares the options, parses them, and either runs a
// subcommand or checks the settings and serves. Exit code 2 means a setting was refused here and 1
// that an exception was caught or listening failed; subcommands return their own codes.
int main(int argc, char** argv) {
  // glibc gives each thread that allocates its own arena, and the freed memory of one arena is
  // never reused by another: with many workers the heap only grows. A few shared arenas keep it
  // flat; fewer than 16 and the busy workers queue on the arenas' locks.
  mallopt(M_ARENA_MAX, 16);
  // The store holds players' names and birth dates: whatever this process creates (the data
  // folder, the database, its log, backups, the code key) is its owner's alone.
  umask(077);
  // Every open connection is a descriptor: take all the system allows this process, not the
  // usual soft limit of 1024.
  if (rlimit files{}; getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
    // The soft limit may be raised to the hard one without privileges: 1024 under a hard limit of
    // 65536 becomes 65536. If the call fails the server goes on with the old limit.
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
  }
  CLI::App app{"pelluvia-server: notices, house ads, ad-type records, save transfer and page views for Pelluvia"};
  ServerConfig config;
  StoreOptions storeOptions;
  std::string listen = "127.0.0.1:8765";
  std::string keyFile;
  const std::string defaultDb = (DataDir() / "server.sqlite").string();
  // Set before the options are declared, because capture_default_str copies the variable's value
  // for the help text at that moment.
  storeOptions.sqlitePath = defaultDb;
  bool noAccessLog = false;

  // An option given on the command line wins over its environment variable. The text is only split
  // into host and port after parsing.
  app.add_option("--listen", listen, "Address to serve on, host:port")->envname("PELLUVIA_LISTEN")->capture_default_str();
  app.add_option("--db", storeOptions.sqlitePath, "SQLite file (the embedded store)")
      ->envname("PELLUVIA_DB")->capture_default_str();
  app.add_option("--postgres", storeOptions.postgres, "PostgreSQL connection string (instead of --db)")
      ->envname("PELLUVIA_POSTGRES");
  app.add_option("--code-key-file", keyFile,
                 "Key for the transfer-code hash; made on first run (default: beside the SQLite file, or in the "
                 "data folder with --postgres). PELLUVIA_CODE_KEY (64 hex digits) overrides it.")
      ->envname("PELLUVIA_CODE_KEY_FILE");
  app.add_option("--threads", config.threads, "Worker threads (each serves one whole request at a time)")
      ->capture_default_str();
  app.add_option("--backlog", config.backlog, "Connections the kernel queues before they are accepted")
      ->capture_default_str();
  app.add_option("--max-connections", config.maxConnections, "Open connections at most")->capture_default_str();
  app.add_option("--max-connections-per-address", config.maxConnectionsPerAddress,
                 "Open connections per client address at most (trusted proxies exempt); more get 429")
      ->capture_default_str();
  app.add_option("--connections", storeOptions.connections, "Store connections kept open")->capture_default_str();
  app.add_option("--header-timeout-ms", config.headerTimeoutMs,
                 "Time allowed for a request's line, headers and body, from its first byte")
      ->capture_default_str();
  app.add_option("--write-timeout", config.writeTimeoutSec, "Seconds")->capture_default_str();
  app.add_option("--keep-alive-timeout", config.keepAliveTimeoutSec, "Seconds")->capture_default_str();
  app.add_option("--refresh-ms", config.refreshMs, "How often published content is re-read")->capture_default_str();
  app.add_option("--other-apps-url", config.otherAppsUrl, "Target of /redirect_otherapps")
      ->envname("PELLUVIA_OTHER_APPS_URL");
  app.add_option("--issue-limit", config.limits.issuesPerDay, "Codes issued per client address per day (0: off)")
      ->capture_default_str();
  app.add_option("--redeem-fail-limit", config.limits.failedRedeemsPer10Min,
                 "Failed redeems per client address per 10 minutes (0: off)")
      ->capture_default_str();
  app.add_option("--code-lifetime", config.limits.codeLifetimeSeconds, "Seconds a code stays valid")
      ->capture_default_str();
  app.add_option("--redeem-grace", config.limits.redeemGraceSeconds,
                 "Seconds a redeem retried with the same request key gets the same record again")
      ->capture_default_str();
  app.add_option("--trusted-proxy", config.trustedProxies,
                 "Peer address of a front (nginx) whose X-Real-IP names the client; repeatable. Without it the "
                 "socket's peer is the client, whatever the headers say.")
      ->envname("PELLUVIA_TRUSTED_PROXY")->delimiter(',');
  app.add_flag("--no-access-log", noAccessLog, "Do not write the access log");
  app.add_option("--web", config.webDir, "Serve the browser build in this folder under /play/ (build-web/web)")
      ->envname("PELLUVIA_WEB_DIR");
  app.add_option("--web-origin", config.webOrigins,
                 "Origin (scheme://host[:port]) of a page served elsewhere that may call the routes; repeatable")
      ->envname("PELLUVIA_WEB_ORIGIN")->delimiter(',');
  app.add_option("--collect-limit", config.collectPerMinute,
                 "Page-view requests per client address per minute (0: off)")
      ->capture_default_str();
  app.add_option("--pageview-flush-ms", config.pageViewFlushMs, "How often counted page views are added to the store")
      ->capture_default_str();
  app.add_option("--ga-measurement-id", config.forward.measurementId,
                 "Forward page views to the web analytics service under this measurement id (with an API secret)")
      ->envname("PELLUVIA_GA_MEASUREMENT_ID");
  // Only the file's path is an option: command lines can be read in the process list.
  std::string secretFile;
  app.add_option("--ga-api-secret-file", secretFile,
                 "File holding the analytics API secret (or PELLUVIA_GA_API_SECRET); never on the command line")
      ->envname("PELLUVIA_GA_API_SECRET_FILE");
  app.add_option("--ga-endpoint", config.forward.endpoint, "Where forwarded page views go")
      ->envname("PELLUVIA_GA_ENDPOINT")->capture_default_str();
  bool noPush = false;
  app.add_flag("--no-push", noPush, "Take no reminder schedules from browser games and send no pushes");
  app.add_option("--vapid-key-file", config.push.keyFile,
                 "The server's Web Push key pair (PEM); made on first run (default: beside the SQLite file, or in "
                 "the data folder with --postgres). Every server on one database needs the same file.")
      ->envname("PELLUVIA_VAPID_KEY_FILE");
  app.add_option("--vapid-subject", config.push.subject,
                 "Contact sent to push services with every push: mailto:you@example.org or an https address")
      ->envname("PELLUVIA_VAPID_SUBJECT");
  app.add_option("--push-limit", config.push.schedulesPerMinute,
                 "Reminder schedules taken per client address per minute (0: off)")
      ->capture_default_str();
  app.add_option("--push-ttl", config.push.ttlSeconds, "Seconds a push service keeps a push for a browser that is away")
      ->capture_default_str();
  app.add_option("--push-poll-ms", config.push.pollMs, "How often the schedules are looked at for reminders due")
      ->capture_default_str();
  app.add_flag("--push-allow-loopback", config.push.allowLoopback,
               "Take and reach push endpoints on loopback and over http (tests with a local push service only)");

  // Captures the options by reference, so it must be called after parsing to see the final values.
  // Subcommands and serving share it and therefore reach the same store.
  auto openStore = [&storeOptions] {
    if (storeOptions.postgres.empty()) {
      const fs::path parent = fs::path(storeOptions.sqlitePath).parent_path();
      // A bare file name such as "server.sqlite" has an empty parent, for which there is no folder
      // to create.
      if (!parent.empty()) fs::create_directories(parent);
    }
    return OpenStore(storeOptions);
  };
  // Registered before parsing so that the subcommands are recognised; the returned function runs
  // the chosen one afterwards.
  auto runAdmin = AddAdminCommands(app, openStore);

  // This macro returns from main itself on --help or a parse error.
  CLI11_PARSE(app, argc, argv);
  try {
    // A negative result means no subcommand was given. Subcommands return before the signals are
    // blocked, so Ctrl-C still interrupts them.
    if (const int adminCode = runAdmin(); adminCode >= 0) return adminCode;
    const sigset_t signals = StopSignals();
    // New threads inherit this mask, so it is set before the store is opened and Serve starts its
    // threads. A thread with the signals unblocked could receive SIGTERM and end the process
    // without a graceful stop.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    if (!ParseListen(listen, config.host, config.port)) {
      std::cerr << "--listen: expected host:port, got " << listen << "\n";
      return 2;
    }
    config.accessLog = !noAccessLog;
    if (!secretFile.empty()) {
      std::ifstream in(secretFile);
      // Only the first line is read, and the file wins over the environment variable. An empty
      // file fails here too.
      if (!in || !std::getline(in, config.forward.apiSecret)) {
        std::cerr << "--ga-api-secret-file: cannot read " << secretFile << "\n";
        return 2;
      }
      // getline drops the newline but keeps a carriage return, so "abc\r" becomes "abc". The cast
      // is needed because isspace is undefined for negative char values.
      while (!config.forward.apiSecret.empty() && std::isspace(static_cast<unsigned char>(config.forward.apiSecret.back())))
        config.forward.apiSecret.pop_back();
    } else if (const char* secret = std::getenv("PELLUVIA_GA_API_SECRET"); secret && *secret) {
      config.forward.apiSecret = secret;
    }
    if (keyFile.empty()) {
      // Built from the parsed path: /srv/a.sqlite gets /srv/a.sqlite.key. Codes already issued can
      // only be found again with the same key, so it must move along with the database.
      keyFile = storeOptions.postgres.empty() ? storeOptions.sqlitePath + ".key"
                                              : (DataDir() / "transfer-code.key").string();
    }
    config.push.enabled = !noPush;
    if (config.push.keyFile.empty()) {
      config.push.keyFile = storeOptions.postgres.empty() ? storeOptions.sqlitePath + ".vapid.pem"
                                                          : (DataDir() / "vapid.pem").string();
    }
    const std::string& subject = config.push.subject;
    // rfind from position 0 tests for a prefix. An empty subject passes, and Serve only warns
    // about it.
    if (!subject.empty() && subject.rfind("mailto:", 0) != 0 && subject.rfind("https://", 0) != 0) {
      std::cerr << "--vapid-subject: expected mailto:... or https://..., got " << subject << "\n";
      return 2;
    }
    // A lifetime of zero is valid in Web Push: deliver now or drop.
    if (config.push.ttlSeconds < 0 || config.push.pollMs <= 0) {
      std::cerr << "--push-ttl must not be negative and --push-poll-ms must be positive\n";
      return 2;
    }
    // Opened after the checks above, so a refused setting creates no folder or database. The store
    // outlives every object in Serve that refers to it.
    std::unique_ptr<Store> store = openStore();
    return Serve(config, *store, keyFile);
  } catch (const std::exception& error) {
    std::cerr << "pelluvia-server: " << error.what() << "\n";
    return 1;
  }
}
