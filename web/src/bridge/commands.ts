// The contract between the page and the process: every call the page makes, with the arguments it
// sends and the answer it gets. invokeCommand and invokeShell accept only these names and arguments;
// the process's own table is held against these keys by scripts/check-command-names.mjs.
import type {
  BrowserAutomationRow,
  BrowserLinkInfo,
  BrowserVisit,
  BrowserVisitRow,
  CapabilityRow,
  CaptureManaged,
  ConsentNotice,
  CreatedEmployee,
  DashboardData,
  EmployeeActivity,
  ExportSummary,
  HoldCause,
  KeystrokeBucketRow,
  LostAtQuit,
  OwnerBusiness,
  PrivacyAppCategory,
  ReportPeriod,
  RosterEntry,
  Screenshot,
  ScreenshotPage,
  SessionView,
  Settings,
  StoppedTaskCapture,
  TimerStartPermissions,
  TrackingState,
  TrayTask,
  TrayTimer,
  Update,
  WindowState,
  Workspace,
  WorkspaceTeam,
  WorkspaceTeamMember,
} from './records';

// A call that carries no arguments: sending any key is a type error.
export type NoArgs = Record<string, never>;
type Call<Args, Answer> = { args: Args; answer: Answer };

// The user and workspace a timer operation was begun for; the process refuses it for any other.
export type ExpectedIds = { expectedUserId: string | null; expectedBusinessId: string | null };
export type TimeRange = { fromTs: number; toTs: number };
export type EmployeeReportArgs = { businessId: string; employeeId: string; period: ReportPeriod };
// Which client asks, for the service's messages and feedback.
export type ClientArgs = { platform: string; version: string; locale: string };
// A request the process forwards to the hosted service under the signed-in session.
export type ServiceRequest = {
  method: string;
  path: string;
  query: Record<string, string> | null;
  body: unknown;
};
export type TrayMirror = { tasks: TrayTask[]; userId: string | null; businessId: string | null; timer: TrayTimer | null };

// The process's own commands (its dispatcher's table).
export type Commands = {
  admin_businesses: Call<NoArgs, OwnerBusiness[]>;
  admin_create_employee: Call<
    { businessId: string; displayName: string; email: string | null; username: string | null; password: string },
    CreatedEmployee
  >;
  admin_delete_team: Call<{ businessId: string; teamId: string }, null>;
  admin_employee_activity: Call<EmployeeReportArgs, EmployeeActivity>;
  admin_employee_browser: Call<EmployeeReportArgs, BrowserVisitRow[]>;
  admin_employee_keystrokes: Call<EmployeeReportArgs, KeystrokeBucketRow[]>;
  admin_employee_screenshots: Call<EmployeeReportArgs & { limit: number; offset: number }, ScreenshotPage>;
  admin_list_teams: Call<{ businessId: string }, WorkspaceTeam[]>;
  admin_remove_employee: Call<{ businessId: string; employeeId: string }, null>;
  admin_roster: Call<{ businessId: string; day: string; timezone: string; dayStart: number }, RosterEntry[]>;
  admin_save_team: Call<
    { businessId: string; teamId: string | null; name: string; memberIds: string[] },
    WorkspaceTeam
  >;
  // A data: address of the picture.
  admin_screenshot_data: Call<{ clientUuid: string }, string>;
  admin_team_members: Call<{ businessId: string }, WorkspaceTeamMember[]>;
  // null leaves a field as it is.
  admin_update_employee: Call<
    {
      businessId: string;
      employeeId: string;
      displayName: string | null;
      email: string | null;
      username: string | null;
      password: string | null;
    },
    unknown
  >;
  apply_org_policy: Call<NoArgs, CaptureManaged>;
  billing_request: Call<ServiceRequest & { businessId: string }, unknown>;
  browser_link: Call<NoArgs, BrowserLinkInfo>;
  browser_visits: Call<TimeRange, BrowserVisit[]>;
  capture_now: Call<NoArgs, number>;
  capture_policy: Call<NoArgs, CaptureManaged>;
  capture_storage_unavailable: Call<NoArgs, boolean | { cause: HoldCause; room_needed?: number }>;
  check_timer_start_permissions: Call<ExpectedIds, TimerStartPermissions>;
  consent_notice: Call<NoArgs, ConsentNotice | null>;
  current_session: Call<NoArgs, SessionView | null>;
  dashboard_data: Call<TimeRange, DashboardData>;
  export_csv: Call<TimeRange & { dir: string }, ExportSummary>;
  export_json: Call<TimeRange & { dir: string }, ExportSummary>;
  // The service's answers as they came: the page reads them defensively.
  feedback_mine: Call<NoArgs, { feedback?: unknown; unread?: unknown } | null>;
  feedback_seen: Call<NoArgs, null>;
  feedback_submit: Call<ClientArgs & { kind: string; message: string; email: string }, null>;
  get_settings: Call<NoArgs, Settings>;
  key_counting_status: Call<NoArgs, { available?: unknown }>;
  // Rows of [start of the bucket, key presses].
  keystroke_buckets: Call<TimeRange, [number, number][]>;
  local_screenshot_data: Call<{ path: string }, string>;
  login: Call<{ email: string; password: string; businessId: string | null }, SessionView>;
  logout: Call<NoArgs, null>;
  message_event: Call<ClientArgs & { id: string; event: string }, null>;
  message_respond: Call<ClientArgs & { id: string; answers: Record<string, unknown> }, null>;
  messages_fetch: Call<ClientArgs, { messages?: unknown } | null>;
  // null: this system has no browser whose tab can be read.
  native_browser_status: Call<NoArgs, BrowserAutomationRow[] | null>;
  open_browser_automation_settings: Call<NoArgs, null>;
  open_permission_settings: Call<{ which: string }, null>;
  // What a page kept for the pages built after it in this run of the process, by name; null forgets.
  page_memory_get: Call<NoArgs, Record<string, unknown>>;
  page_memory_put: Call<{ name: string; value: unknown }, null>;
  permissions_status: Call<NoArgs, CapabilityRow[]>;
  privacy_apps: Call<NoArgs, PrivacyAppCategory[]>;
  recording_lost_at_quit: Call<NoArgs, LostAtQuit | null>;
  refresh_capture_workspaces: Call<NoArgs, Workspace[]>;
  request_browser_automation: Call<{ browser: string }, string>;
  request_permission: Call<{ which: string }, null>;
  request_screen_recording: Call<NoArgs, boolean>;
  screenshot_list: Call<TimeRange, Screenshot[]>;
  select_capture_workspace: Call<{ businessId: string }, SessionView>;
  set_in_setup: Call<{ inSetup: boolean }, null>;
  set_locale: Call<{ locale: string }, null>;
  set_paused: Call<{ paused: boolean }, null>;
  set_settings: Call<{ value: Settings }, null>;
  set_tray_tasks: Call<TrayMirror, null>;
  show_main_window: Call<NoArgs, null>;
  start_task_capture: Call<ExpectedIds & { taskId: string; resumeStartedAtMs: number | null }, TimerStartPermissions>;
  stop_task_capture: Call<
    ExpectedIds & { taskId: string | null; startedAtMs: number | null; stopRequestedAtMs: number | null },
    StoppedTaskCapture
  >;
  telemetry_enabled: Call<NoArgs, boolean>;
  track_event: Call<{ name: string }, null>;
  tracking_state: Call<NoArgs, TrackingState>;
  work_request: Call<ServiceRequest, unknown>;
};

// The desktop shell's operations the page calls itself (the shell grants only its own list).
export type ShellOperations = {
  'plugin:app|version': Call<NoArgs, string>;
  // The picked folder, or null when the person cancelled.
  'plugin:dialog|open': Call<{ title: string; directory: boolean; multiple: boolean }, string | null>;
  // The label of the button pressed.
  'plugin:dialog|message': Call<{ message: string; title: string; kind: string; buttons: string[] }, string | null>;
  'plugin:opener|open_url': Call<{ url: string }, null>;
  'plugin:process|restart': Call<NoArgs, null>;
  'plugin:updater|check': Call<NoArgs, Update | null>;
  'plugin:updater|download': Call<{ handle: Update['handle'] }, null>;
  'plugin:updater|install': Call<{ handle: Update['handle'] }, null>;
  // `painted` once the page on show has painted its first screen too.
  'plugin:window|page_ready': Call<{ painted?: true }, null>;
  'plugin:window|start_dragging': Call<{ label: string }, null>;
  // The window buttons of the page's title bar (the system draws none).
  'plugin:window|minimize': Call<NoArgs, null>;
  'plugin:window|toggle_maximize': Call<NoArgs, null>;
  'plugin:window|close': Call<NoArgs, null>;
  // The desktop's button layout and whether the window is maximised.
  'plugin:window|state': Call<NoArgs, WindowState>;
};

// Every call the page makes, under one name space.
export type PageCalls = Commands & ShellOperations;
export type PageCallName = keyof PageCalls;
export type CallArgs<K extends PageCallName> = PageCalls[K]['args'];
export type CallAnswer<K extends PageCallName> = PageCalls[K]['answer'];

// The arguments after the name: optional only for a call that takes none.
export type ArgsOf<K extends PageCallName> = CallArgs<K> extends NoArgs ? [args?: NoArgs] : [args: CallArgs<K>];
