// The operator's subcommands: notices, house ads, ad-type records, transfer codes and page-view
// counts, straight on the store.
// Running servers pick up content changes within their refresh interval.
#pragma once
#include <CLI/CLI.hpp>

#include <functional>
#include <memory>

#include "storage/Store.h"

namespace pelluvia::server {

// Adds the subcommands to `app`; `openStore` is called only when one of them runs.
// Returns a function that runs the chosen subcommand and gives the exit code, or -1 if none was chosen.
std::function<int()> AddAdminCommands(CLI::App& app, std::function<std::unique_ptr<Store>()> openStore);

}  // namespace pelluvia::server
