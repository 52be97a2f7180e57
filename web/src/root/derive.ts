import type { ConsentNotice, SessionView, Settings, TrackingState, Workspace } from '../bridge/records';

// Everything the root decides from its state, recomputed on every render.
export type RootInputs = {
  session: SessionView | null;
  settings: Settings;
  adminBusinessCount: number;
  timerRunning: boolean;
  workContextRole: string | null; // null while the task timer's work context is not loaded
  trackingState: TrackingState;
  consent: ConsentNotice | null; // the process's answer; null until it came
  isWindows: boolean;
};

export type Derived = {
  currentWorkspace: Workspace | undefined;
  ready: boolean;
  taskMode: boolean;
  administrator: boolean;
  compactNav: boolean;
  timerEnabled: boolean;
  invoicesVisible: boolean;
  inSetup: boolean;
  signedInForFeedback: boolean;
  shownStatus: TrackingState;
  statusClass: 'is-paused' | 'is-idle' | 'is-tracking';
  statusTooltipKey: string;
  keyboardConsentNeeded: boolean;
  captureOff: boolean;
};

export function hasBusiness(session: SessionView | null): boolean {
  return !!session && typeof session.business_id === 'string' && session.business_id !== '';
}

export function derive(inputs: RootInputs): Derived {
  const { session, settings, trackingState } = inputs;
  const currentWorkspace = session?.workspaces.find((w) => w.id === session.business_id);
  const business = hasBusiness(session);
  const ready = business || settings.local_only === true;
  const taskMode = business && settings.local_only === false && currentWorkspace?.kind !== 'family';
  const administrator = inputs.adminBusinessCount > 0;
  const anyAdminRole = !!session?.workspaces.some((w) => w.role === 'admin' || w.role === 'owner');
  const compactNav =
    taskMode &&
    currentWorkspace?.kind === 'team' &&
    currentWorkspace.role === 'employee' &&
    !administrator &&
    !anyAdminRole;
  const timerEnabled = taskMode && settings.onboarding_completed === true;
  const invoicesVisible = timerEnabled && inputs.workContextRole !== null && inputs.workContextRole !== 'owner';
  const shownStatus: TrackingState = taskMode
    ? !inputs.timerRunning || trackingState === 'paused'
      ? 'stopped'
      : trackingState
    : trackingState;
  const statusClass =
    shownStatus === 'paused' || shownStatus === 'stopped'
      ? 'is-paused'
      : shownStatus === 'idle'
        ? 'is-idle'
        : 'is-tracking';
  const statusTooltipKey =
    trackingState === 'paused'
      ? 'statusTooltip.paused'
      : trackingState === 'idle'
        ? 'statusTooltip.idle'
        : 'statusTooltip.tracking';
  return {
    currentWorkspace,
    ready,
    taskMode,
    administrator,
    compactNav,
    timerEnabled,
    invoicesVisible,
    inSetup: !ready || settings.onboarding_completed === false,
    signedInForFeedback: !!session && settings.local_only !== true,
    shownStatus,
    statusClass,
    statusTooltipKey,
    keyboardConsentNeeded: !inputs.isWindows && inputs.consent?.key_counts_need_consent === true,
    captureOff: inputs.consent?.capture_declined === true,
  };
}

// Which of the gates the root shows.
export type Gate = 'loading' | 'chooser' | 'login' | 'welcome' | 'onboarding' | 'shell';

export function gateOf(
  session: SessionView | null | undefined,
  settings: Settings | null,
  signInRequested: boolean,
): Gate {
  if (session === undefined || settings === null) return 'loading';
  if (session && !hasBusiness(session) && settings.local_only !== true) return 'chooser';
  const ready = hasBusiness(session) || settings.local_only === true;
  if (!ready) return signInRequested ? 'login' : 'welcome';
  if (settings.onboarding_completed === false) return 'onboarding';
  return 'shell';
}

// Patches touching these keys change the held settings only once the save succeeded.
const CONFIRMED_KEYS: ReadonlySet<string> = new Set([
  'local_only',
  'onboarding_completed',
  'native_browser_tracking',
  'screenshot_consented',
  'activity_counts_consented',
  'workspace_browser_consented',
]);

export function isConfirmedPatch(patch: Partial<Settings>): boolean {
  return Object.keys(patch).some((key) => CONFIRMED_KEYS.has(key));
}
