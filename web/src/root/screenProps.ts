import type { CaptureManaged, OwnerBusiness, RosterEntry, SessionView, Settings } from '../bridge/records';
import type { NavId } from '../shell/nav';
import type { ScreenHandOver, ScreenProps } from '../shell/screens';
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
  updateSettings: (patch: Partial<Settings>, onFailure?: (failure: unknown) => void) => Promise<boolean>;
  go: (id: NavId) => void;
  viewEmployee: (employee: RosterEntry | null) => void;
  repliesSeen: () => void;
  tt: TaskTimer;
};

// The props screen K declares. Each entry below names its screen in its return type, so a prop the
// screen does not declare fails to compile as surely as a missing one.
type To<K extends NavId> = ScreenProps[K];
type Business = { businessId: string; businessName: string };

// An administration screen waits until its workspace is known.
const forBusiness =
  <P,>(props: (s: ScreenInputs, business: Business) => P) =>
  (s: ScreenInputs): P | null =>
    s.adminBusiness ? props(s, { businessId: s.adminBusiness.id, businessName: s.adminBusiness.name }) : null;

// The props the root hands each screen; null while the screen cannot be shown yet.
const HAND_OVER: { [K in NavId]: (s: ScreenInputs) => To<K> | null } = {
  Dashboard: (): To<'Dashboard'> => ({}),
  Activity: (): To<'Activity'> => ({}),
  Screenshots: (s): To<'Screenshots'> => ({
    intervalSeconds: s.taskMode ? (s.policy?.screenshot_interval_s ?? null) : s.settings.screenshot_interval_s,
    workspaceTracking: s.taskMode,
    workspaceScreenshotsEnabled: s.policy?.require_screenshots, // absent until loaded
    onOpenPermissions: () => s.go('Permissions'),
  }),
  Browser: (s): To<'Browser'> => ({
    nativeEnabled: s.taskMode ? s.settings.workspace_browser_consented : s.settings.native_browser_tracking,
    workspaceTracking: s.taskMode,
    workspaceBrowserEnabled: s.policy?.require_browser_urls, // absent until loaded
    onNativeChange: (on: boolean) =>
      s.taskMode
        ? s.updateSettings({ workspace_browser_consented: true })
        : s.updateSettings({ native_browser_tracking: on }),
  }),
  Permissions: (s): To<'Permissions'> => ({ workspaceTracking: s.taskMode }),
  Tasks: (s): To<'Tasks'> => ({ tt: s.tt, compact: s.compact }),
  Invoices: (s): To<'Invoices'> => ({ tt: s.tt, compact: s.compact }),
  TeamOverview: forBusiness(
    (s, b): To<'TeamOverview'> => ({
      businessId: b.businessId,
      businessName: b.businessName,
      currentUserId: s.session?.user_id,
      // Navigating clears the chosen employee, so choose after going.
      onViewEmployee: (e: RosterEntry) => {
        s.go('Members');
        s.viewEmployee(e);
      },
    }),
  ),
  Members: forBusiness(
    (s, b): To<'Members'> => ({
      businessId: b.businessId,
      businessName: b.businessName,
      currentUserId: s.session?.user_id,
      detail: s.selectedEmployee,
      onView: s.viewEmployee,
    }),
  ),
  Teams: forBusiness((_, b): To<'Teams'> => ({ businessId: b.businessId, businessName: b.businessName })),
  BillingProjects: forBusiness((_, b): To<'BillingProjects'> => ({ businessId: b.businessId, businessName: b.businessName })),
  BillingTasks: forBusiness((_, b): To<'BillingTasks'> => ({ businessId: b.businessId, businessName: b.businessName })),
  BillingRates: forBusiness((_, b): To<'BillingRates'> => ({ businessId: b.businessId, businessName: b.businessName })),
  WhatsNew: (s): To<'WhatsNew'> => ({
    version: s.version,
    email: s.session?.email ?? '',
    signedIn: s.signedInForFeedback,
    onRepliesSeen: s.repliesSeen,
  }),
  Settings: (s): To<'Settings'> => ({
    settings: s.settings,
    captureManaged: s.policy,
    workspaceTracking: s.taskMode,
    onChange: s.updateSettings,
    onOpenPermissions: () => s.go('Permissions'),
  }),
};

// The current screen with the props the root hands it, or null while it cannot be shown.
export function screenHandOver<K extends NavId>(id: K, s: ScreenInputs): ScreenHandOver | null {
  const props = HAND_OVER[id](s);
  // Each entry of the table gives its own screen's props: the pair is one member of the union.
  return props === null ? null : ({ id, props } as ScreenHandOver);
}
