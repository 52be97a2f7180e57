import type { CaptureManaged, OwnerBusiness, RosterEntry, SessionView, Settings } from '../bridge/records';
import type { NavId } from '../shell/nav';
import type { TaskTimer } from '../work/timer/useTaskTimer';

export type ScreenInputs = {
  session: SessionView | null;
  settings: Settings;
  policy: CaptureManaged | null;
  taskMode: boolean;
  compact: boolean;
  version: string;
  signedInForFeedback: boolean;
  adminBusiness: OwnerBusiness | undefined;
  selectedEmployee: RosterEntry | null;
  updateSettings: (patch: Partial<Settings>) => Promise<boolean>;
  go: (id: NavId) => void;
  viewEmployee: (employee: RosterEntry | null) => void;
  repliesSeen: () => void;
  tt: TaskTimer;
};

// The properties the root hands the current screen.
export function screenProps(id: NavId, s: ScreenInputs): Record<string, unknown> {
  const admin = { businessId: s.adminBusiness?.id, businessName: s.adminBusiness?.name ?? '' };
  switch (id) {
    case 'Screenshots':
      return {
        intervalSeconds: s.taskMode ? (s.policy?.screenshot_interval_s ?? null) : s.settings.screenshot_interval_s,
        workspaceTracking: s.taskMode,
        workspaceScreenshotsEnabled: s.policy?.require_screenshots, // absent until loaded
        onOpenPermissions: () => s.go('Permissions'),
      };
    case 'Browser':
      return {
        nativeEnabled: s.taskMode ? s.settings.workspace_browser_consented : s.settings.native_browser_tracking,
        workspaceTracking: s.taskMode,
        workspaceBrowserEnabled: s.policy?.require_browser_urls, // absent until loaded
        onNativeChange: (on: boolean) =>
          s.taskMode
            ? s.updateSettings({ workspace_browser_consented: true })
            : s.updateSettings({ native_browser_tracking: on }),
      };
    case 'Permissions':
      return { workspaceTracking: s.taskMode };
    case 'Tasks':
      return { tt: s.tt, compact: s.compact };
    case 'Invoices':
      return { tt: s.tt, compact: s.compact };
    case 'TeamOverview':
      return {
        ...admin,
        currentUserId: s.session?.user_id,
        // Navigating clears the chosen employee, so choose after going.
        onViewEmployee: (e: RosterEntry) => {
          s.go('Members');
          s.viewEmployee(e);
        },
      };
    case 'Members':
      return { ...admin, currentUserId: s.session?.user_id, detail: s.selectedEmployee, onView: s.viewEmployee };
    case 'Teams':
    case 'BillingProjects':
    case 'BillingTasks':
    case 'BillingRates':
      return admin;
    case 'WhatsNew':
      return {
        version: s.version,
        email: s.session?.email ?? '',
        signedIn: s.signedInForFeedback,
        onRepliesSeen: s.repliesSeen,
      };
    case 'Settings':
      return {
        settings: s.settings,
        captureManaged: s.policy,
        workspaceTracking: s.taskMode,
        onChange: s.updateSettings,
        onOpenPermissions: () => s.go('Permissions'),
      };
    default:
      return {};
  }
}
