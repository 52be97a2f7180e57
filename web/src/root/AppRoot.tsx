import { useCallback, useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { invokeCommand } from '../bridge/invoke';
import { useLocaleReporting } from '../i18n';
import type { RosterEntry } from '../bridge/records';
import { installFocusRule } from '../components/focusRule';
import { LiveRegion } from '../components/LiveRegion';
import { type NavId, currentScreen } from '../shell/nav';
import { gateOf } from './derive';
import { LoadingView } from './LoadingView';
import { RootShell } from './RootShell';
import { SetupGate } from './SetupGate';
import { useTheme } from './theme';
import { useAccountActions } from './useAccountActions';
import { useAutoUpdate } from './useAutoUpdate';
import { useChosenScreen } from './useChosenScreen';
import { useIdentityRefresh } from './useIdentityRefresh';
import { useLostAtQuit } from './useLostAtQuit';
import { usePageReady } from './usePageReady';
import { useRootModel } from './useRootModel';
import { usePermissionNotice } from './usePermissionNotice';
import { useReportingGate } from './useReportingGate';
import { useSetupFlag } from './useSetupFlag';
import { useSetupReset } from './useSetupReset';
import { useStoragePoll } from './useStoragePoll';
import { useTimerAnnouncements } from './useTimerAnnouncements';
import { useUnreadReplies } from './useUnreadReplies';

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
  const model = useRootModel();
  const { session, setSession, settings, setSettings, updateSettings, version, loaded } = model;
  const { policy, setPolicy, userId, businessId, localOnly, admin, trackingState, setTrackingState, tt, d } = model;
  const [chosen, setChosen] = useChosenScreen();
  const [signInRequested, setSignInRequested] = useState(false);
  const [selectedEmployee, setSelectedEmployee] = useState<RosterEntry | null>(null);
  const account = useAccountActions({ tt, setSession, setPolicy, setChosen });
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
  const lostAtQuit = useLostAtQuit(loaded && ready);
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
      lostAtQuit={lostAtQuit}
      unread={unread}
      repliesSeen={() => setUnread(0)}
      onSetUpAccount={() => {
        setSignInRequested(true);
        void updateSettings({ local_only: false });
      }}
    />
  );
}
