#include "commands/export_commands.h"

#include "commands/current_capture.h"
#include "commands/export_files.h"
#include "commands/export_journal.h"
#include "commands/unwritable_folder.h"

namespace commands {
namespace {

using Write = util::Result<WrittenExport> (*)(storage::Db&, const std::string&, std::int64_t, std::int64_t,
                                              const ExportOptions&);

Answer write_export(const AppState& state, const Args& args, Write write) {
  auto dir = args.required<std::string>("dir");
  if (!dir) return std::move(dir).take_error();
  auto from = args.required<std::int64_t>("fromTs");
  if (!from) return std::move(from).take_error();
  auto to = args.required<std::int64_t>("toTs");
  if (!to) return std::move(to).take_error();

  auto capture = current_capture(*state.captures);
  if (!capture) return std::move(capture).take_error();
  // Read and written outside the session lock, which recorders, /ingest and a sign-out need
  // meanwhile; the files are put in place under it, and only for the identity they were read for.
  // Files left uncommitted are removed with `written`, before the journal's note goes.
  ExportJournal journal(state.app_data_dir, *dir);
  const auto keep_going = [quitting = state.quitting] { return !quitting || !quitting->load(); };
  auto written =
      write(*capture->db, *dir, *from, *to,
            {.temp_tag = journal.tag(), .after_page = state.export_page_written, .keep_going = keep_going});
  if (!written) return std::move(written).take_error();
  // A quit that came meanwhile leaves nothing behind: the uncommitted files go with `written`.
  if (!keep_going()) return util::err(kExportAbandoned);
  auto summary = state.auth->when_current(capture->epoch, [&written] { return written->commit(); });
  if (!summary) return std::move(summary).take_error();
  if (!*summary) return std::move(*summary).take_error();
  return to_json(summary->value());
}

Answer run_export(const AppState& state, const Args& args, Write write) {
  auto answer = write_export(state, args, write);
  if (answer) return answer;
  auto dir = args.required<std::string>("dir");
  if (!dir) return answer;
  return tag_if_unwritable(kFolderNotWritable, *dir, std::move(answer).take_error());
}

}  // namespace

void register_export_commands(Dispatcher& dispatcher, const AppState& state) {
  // Off the dispatching thread and the pool: a year takes seconds to write, the window must keep
  // drawing and the other commands answering.
  dispatcher.add("export_csv", Kind::long_wait,
                 [&state](const Args& args) { return run_export(state, args, write_csv_export); });
  dispatcher.add("export_json", Kind::long_wait,
                 [&state](const Args& args) { return run_export(state, args, write_json_export); });
}

}  // namespace commands
