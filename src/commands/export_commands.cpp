#include "commands/export_commands.h"

#include "commands/current_capture.h"
#include "commands/export_files.h"

namespace commands {
namespace {

using Export = util::Result<ExportSummary> (*)(storage::Db&, const std::string&, std::int64_t, std::int64_t);

Answer run_export(const AppState& state, const Args& args, Export export_files) {
  auto dir = args.required<std::string>("dir");
  if (!dir) return std::move(dir).take_error();
  auto from = args.required<std::int64_t>("fromTs");
  if (!from) return std::move(from).take_error();
  auto to = args.required<std::int64_t>("toTs");
  if (!to) return std::move(to).take_error();

  auto capture = current_capture(*state.captures);
  if (!capture) return std::move(capture).take_error();
  // Under the session lock: no identity change can happen halfway through an export.
  auto summary =
      state.auth->when_current(capture->epoch, [&] { return export_files(*capture->db, *dir, *from, *to); });
  if (!summary) return std::move(summary).take_error();
  if (!*summary) return std::move(*summary).take_error();
  return to_json(summary->value());
}

}  // namespace

void register_export_commands(Dispatcher& dispatcher, const AppState& state) {
  dispatcher.add("export_csv", Kind::sync,
                 [&state](const Args& args) { return run_export(state, args, export_to_dir); });
  dispatcher.add("export_json", Kind::sync,
                 [&state](const Args& args) { return run_export(state, args, export_json_to_dir); });
}

}  // namespace commands
