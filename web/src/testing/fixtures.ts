import type { SessionView, Settings, Workspace } from '../bridge/records';

// Records as the process answers them, for tests.
export function settingsFixture(patch: Partial<Settings> = {}): Settings {
  return {
    theme: 'system',
    idle_threshold_s: 300,
    screenshot_interval_s: 300,
    screenshot_retention_days: 30,
    domain_only: false,
    native_browser_tracking: false,
    hide_dock: false,
    capture_screenshots: true,
    screenshot_mode: 'privacy',
    screenshot_skip_apps: [],
    count_keystrokes: true,
    consented: true,
    screenshot_consented: false,
    activity_counts_consented: false,
    workspace_browser_consented: false,
    capture_consent_version: 1,
    local_only: false,
    onboarding_completed: true,
    device_id: 'dev-1',
    launch_on_login: false,
    launch_minimized: false,
    locale: 'en',
    ...patch,
  };
}

export function workspace(id: string, kind: string, role: string): Workspace {
  return { id, name: `Workspace ${id}`, kind, role };
}

export function sessionFixture(workspaces: Workspace[], businessId: string | null = workspaces[0]?.id ?? null): SessionView {
  return {
    email: 'ana@example.com',
    business_id: businessId,
    display_name: 'Ana',
    username: 'ana',
    account_type: 'user',
    user_id: 'u-1',
    workspaces,
  };
}
