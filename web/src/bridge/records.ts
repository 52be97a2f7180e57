// The records the process answers with, as the page reads them (snake_case keys, declared order).
export type Workspace = { id: string; name: string; kind: string; role: string };

export type SessionView = {
  email: string;
  business_id: string | null;
  display_name: string;
  username: string;
  account_type: string;
  user_id: string;
  workspaces: Workspace[];
};

export type Settings = {
  theme: string;
  idle_threshold_s: number;
  screenshot_interval_s: number;
  screenshot_retention_days: number;
  domain_only: boolean;
  native_browser_tracking: boolean;
  hide_dock: boolean;
  capture_screenshots: boolean;
  screenshot_mode: string;
  screenshot_skip_apps: string[];
  count_keystrokes: boolean;
  consented: boolean;
  screenshot_consented: boolean;
  activity_counts_consented: boolean;
  workspace_browser_consented: boolean;
  capture_consent_version: number;
  local_only: boolean;
  onboarding_completed: boolean;
  device_id: string;
  launch_on_login: boolean;
  launch_minimized: boolean;
  locale: string;
};

export type CaptureManaged = {
  managed: boolean;
  allow_employee_override: boolean;
  family: boolean;
  require_screenshots: boolean;
  require_browser_urls: boolean;
  require_activity_counts: boolean;
  browser_domain_only: boolean;
  screenshot_interval_s: number | null;
};

// The consent notices as the process's capture rules read the saved settings.
export type ConsentNotice = { key_counts_need_consent: boolean; capture_declined: boolean };

export type BrowserLinkInfo = { port: number | null; token_active: boolean };
export type TrackingState = 'tracking' | 'idle' | 'paused' | 'stopped';

export type AppTotal = { app_name: string; total_s: number };
export type Seg = { ts: number; app_name: string; duration_s: number };
export type DashboardData = {
  total_active_s: number;
  top_app: string | null;
  by_app: AppTotal[];
  timeline: Seg[];
  keypresses: number | null; // null where this desktop cannot count keys
  screenshots: number;
};
export type BrowserVisit = {
  ts: number;
  url: string;
  page_title: string | null;
  browser: string | null;
  duration_s: number;
};
export type Screenshot = {
  ts: number;
  file_path: string;
  display_id: number | null;
  width: number | null;
  height: number | null;
};

export type TimerStartBlocker =
  | 'policy_unavailable'
  | 'screen_capture_consent'
  | 'screen_recording'
  | 'activity_counts_consent'
  | 'browser_tracking'
  | 'chrome_not_installed'
  | 'chrome_not_running'
  | 'chrome_automation'
  | 'browser_unsupported';
export type TimerStartPermissions = { blockers: TimerStartBlocker[]; started_at_ms: number | null };
export type StoppedTaskCapture = { ended_at_ms: number; total_active_s: number };

export type TrayTask = { id: string; title: string; project: string };
export type TrayTimer = { task_id: string; title: string; started_at_ms: number };

export type OwnerBusiness = { id: string; name: string; kind: string };
export type CreatedEmployee = { id: string; email: string; username: string; display_name: string };
export type WorkspaceTeam = { id: string; name: string; member_ids: string[] };
export type WorkspaceTeamMember = { id: string; display_name: string; username: string; email: string; role: string };
export type ReportPeriod = { from_date: string; to_date: string; timezone: string; from: number; to: number };
export type RosterEntry = {
  id: string;
  email: string;
  username: string;
  display_name: string;
  role: string;
  can_manage_account?: boolean;
  can_remove_membership?: boolean;
  // null: the service sent a number the page cannot hold exactly
  last_seen: number | null;
  active_today_s: number | null;
  active_yesterday_s: number | null;
  screenshots_today: number | null;
  screenshots_yesterday: number | null;
  focus_pct_today: number | null;
};
export type ActivitySampleRow = { ts: number; app_name: string; window_title: string | null; duration_s: number };
export type EmployeeActivity = {
  samples: ActivitySampleRow[];
  breakdown: { app_name: string; duration_s: number }[];
};
export type KeystrokeBucketRow = { ts_bucket: number; count: number };
export type BrowserVisitRow = BrowserVisit;
export type ScreenshotMetaRow = {
  client_uuid: string;
  ts: number;
  byte_size: number;
  width: number | null;
  height: number | null;
  display_id: number | null;
};
export type ScreenshotPage = { screenshots: ScreenshotMetaRow[]; limit: number; offset: number };
export type PrivacyAppCategory = { key: string; apps: string[] };
export type CapabilityRow = {
  key: string;
  label: string;
  description: string;
  state: string;
  required: boolean;
  can_request: boolean;
  can_open_settings: boolean;
  // Why a row the desktop session adds is not granted ("disabled", "needs_login", ...).
  reason?: string;
  // A command that undoes a refusal the desktop keeps (shown to be copied, never run by us).
  command?: string;
};
export type BrowserAutomationRow = { key: string; label: string; status: string };
export type ExportSummary = { dir: string; files: { name: string; rows: number }[] };
export type SyncStatusView = { last_sync_ts: number; pending: number; last_error: string };

// The desktop's layout of the window buttons (GTK's "gtk-decoration-layout") and whether the window
// is maximised.
export type WindowState = { layout: string; maximized: boolean };

// An update the shell's updater found; `handle` names it in the download and install calls.
export type Update = { handle: number | string; version: string };

// Why what is recorded is held in memory rather than saved: the disk is full, the person's disk
// quota is reached, the disk reports errors, or the store cannot be opened.
export type HoldCause = 'no_room' | 'quota' | 'disk_error' | 'unavailable';

// Why the capture store cannot be saved to: `cause` while what is recorded is held in memory (with
// the bytes to free on a full disk, where known), none when the store is unavailable otherwise.
export type StorageProblem = { cause: HoldCause | null; roomNeeded: number | null };

// What the last quit could not keep of the recording held then: how many rows (0: not known) and
// the Unix seconds they spanned, where known.
export type LostAtQuit = { rows: number; from: number | null; to: number | null };
