import { useCallback, useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { invokeCommand } from '../bridge/invoke';
import { isWindowsUserAgent } from '../bridge/platform';
import { useLocaleReporting } from '../i18n';
import type { CaptureManaged, RosterEntry } from '../bridge/records';
import { installFocusRule } from '../components/focusRule';
import { LiveRegion } from '../components/LiveRegion';
import { type NavId, currentScreen } from '../shell/nav';
import { derive, gateOf, hasBusiness } from './derive';
import { LoadingView } from './LoadingView';
import { RootShell } from './RootShell';
import { SetupGate } from './SetupGate';
import { useTheme } from './theme';
import { useAccountActions } from './useAccountActions';
import { useAdminBusinesses } from './useAdminBusinesses';
import { useAutoUpdate } from './useAutoUpdate';
import { useChosenScreen } from './useChosenScreen';
import { useConsentNotice } from './useConsentNotice';
import { useIdentityRefresh } from './useIdentityRefresh';
import { usePageLoad } from './usePageLoad';
import { usePageReady } from './usePageReady';
import { usePermissionNotice } from './usePermissionNotice';
import { useReportingGate } from './useReportingGate';
import { useSetupFlag } from './useSetupFlag';
import { useSetupReset } from './useSetupReset';
import { useStoragePoll } from './useStoragePoll';
import { useTimerAnnouncements } from './useTimerAnnouncements';
import { useTrackingState } from './useTrackingState';
import { useUnreadReplies } from './useUnreadReplies';
import { useTaskTimer } from '../work/timer/useTaskTimer';

// The one component the page mounts: it loads the session and the settings, decides between the
// setup screens and the shell, and keeps the page in step with the process.
export function AppRoot() {
  useEffect(installFocusRule, []);
  return (
    <>
      <RootScreens />
      <LiveRegion />
    </>
  );
}

function RootScreens() {
  const { t } = useTranslation();
  const { session, setSession, settings, setSettings, updateSettings, version, loaded } = usePageLoad();
  const [policy, setPolicy] = useState<CaptureManaged | null>(null);
  const [chosen, setChosen] = useChosenScreen();
  const [signInRequested, setSignInRequested] = useState(false);
  const [selectedEmployee, setSelectedEmployee] = useState<RosterEntry | null>(null);

  const userId = session?.user_id ?? null;
  const businessId = hasBusiness(session ?? null) ? session!.business_id : null;
  const localOnly = settings?.local_only === true;
  const admin = useAdminBusinesses(session);
  const [trackingState, setTrackingState] = useTrackingState(loaded && (businessId !== null || localOnly));
  const timerEnabled =
    businessId !== null &&
    settings?.local_only === false &&
    settings.onboarding_completed === true &&
    session?.workspaces.find((w) => w.id === businessId)?.kind !== 'family';
  const tt = useTaskTimer({
    identity: session?.email || session?.username || '',
    enabled: loaded && timerEnabled,
    businessId,
    userId: userId ?? '',
  });
  const account = useAccountActions({ tt, setSession, setPolicy, setChosen });
  const consent = useConsentNotice(settings);
  const d = settings
    ? derive({
        session: session ?? null,
        settings,
        adminBusinessCount: admin.businesses.length,
        timerRunning: tt.timer !== null,
        workContextRole: tt.ctx?.role ?? null,
        trackingState,
        consent,
        isWindows: isWindowsUserAgent,
      })
    : null;
  const ready = d?.ready ?? false;
  const current = currentScreen(chosen, d?.compactNav ?? false);

  useTheme(settings?.theme || 'System');
  usePageReady(loaded && !!d && !!settings);
  useAutoUpdate();
  useLocaleReporting();
  useReportingGate(userId, businessId, localOnly);
  useIdentityRefresh(userId, businessId, localOnly, { setSession, setPolicy, setSettings });
  useSetupReset(loaded && !ready && settings?.onboarding_completed === true, updateSettings);
  useSetupFlag(loaded, d?.inSetup ?? true);
  useTimerAnnouncements(tt.timer);
  const [unread, setUnread] = useUnreadReplies(d?.signedInForFeedback ?? false);
  const storageUnavailable = useStoragePoll(loaded && ready, userId, businessId);
  const permissionNotice = usePermissionNotice(
    loaded && !!d && ready && !d.taskMode && settings?.onboarding_completed === true && !d.captureOff,
    () => setChosen('Permissions'),
  );

  const pick = useCallback(
    (id: NavId) => {
      setChosen(id);
      setSelectedEmployee(null);
    },
    [setChosen],
  );

  const toggleTracking = () => {
    if (d?.taskMode) return;
    const previous = trackingState;
    const paused = previous !== 'paused';
    setTrackingState(paused ? 'paused' : 'tracking');
    invokeCommand('set_paused', { paused }).catch(() => setTrackingState(previous));
  };

  if (!loaded || !d || !settings) return <LoadingView />;
  const gate = gateOf(session, settings, signInRequested);
  if (gate !== 'shell' && gate !== 'loading') {
    return (
      <SetupGate
        gate={gate}
        session={session ?? null}
        settings={settings}
        policy={policy}
        taskMode={d.taskMode}
        updateSettings={updateSettings}
        selectWorkspace={account.selectWorkspace}
        signOut={account.signOut}
        signOutPending={account.signOutPending}
        signOutError={account.signOutFailed ? t('welcome:status.signOutError') : ''}
        requestSignIn={setSignInRequested}
        signedIn={(next) => {
          setSignInRequested(false);
          setSession(next);
        }}
      />
    );
  }
  return (
    <RootShell
      memoryOwner={`${userId ?? 'personal'}/${businessId ?? ''}`}
      session={session ?? null}
      settings={settings}
      updateSettings={updateSettings}
      policy={policy}
      version={version}
      d={d}
      tt={tt}
      current={current}
      pick={pick}
      admin={admin}
      account={account}
      selectedEmployee={selectedEmployee}
      setSelectedEmployee={setSelectedEmployee}
      trackingState={trackingState}
      toggleTracking={toggleTracking}
      permissionNotice={permissionNotice}
      storageUnavailable={storageUnavailable}
      unread={unread}
      repliesSeen={() => setUnread(0)}
      onSetUpAccount={() => {
        setSignInRequested(true);
        void updateSettings({ local_only: false });
      }}
    />
  );
}
