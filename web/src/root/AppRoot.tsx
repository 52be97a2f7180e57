import { Suspense, lazy, useCallback, useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { closeWebAnalytics } from '../analytics/gate';
import { setReportingAllowed } from '../bridge/errorReporting';
import { invokeCommand } from '../bridge/invoke';
import { PageMemoryOwner } from '../bridge/pageMemory';
import { isWindowsUserAgent } from '../bridge/platform';
import { useLocaleReporting } from '../i18n';
import type { CaptureManaged, RosterEntry, SessionView } from '../bridge/records';
import { BusinessSwitcher } from '../admin/shared/BusinessSwitcher';
import { type NavId, currentScreen } from '../shell/nav';
import { Shell } from '../shell/Shell';
import { derive, gateOf, hasBusiness } from './derive';
import { takeFirstAnswers } from './firstAnswers';
import { LoadingView } from './LoadingView';
import { screenHandOver } from './screenProps';
import { SetupGate } from './SetupGate';
import { useTheme } from './theme';
import { useAdminBusinesses } from './useAdminBusinesses';
import { useAutoUpdate } from './useAutoUpdate';
import { useChosenScreen } from './useChosenScreen';
import { useConsentNotice } from './useConsentNotice';
import { useIdentityRefresh } from './useIdentityRefresh';
import { usePageReady } from './usePageReady';
import { blocksTracking, usePermissionNotice } from './usePermissionNotice';
import { useReportingGate } from './useReportingGate';
import { useSettingsStore } from './useSettingsStore';
import { useSetupFlag } from './useSetupFlag';
import { useSetupReset } from './useSetupReset';
import { useStoragePoll } from './useStoragePoll';
import { useTrackingState } from './useTrackingState';
import { useUnreadReplies } from './useUnreadReplies';
import { HeaderTaskTimer } from '../work/timer/HeaderTaskTimer';
import { StatusIndicator } from '../work/timer/StatusIndicator';
import { TimerStartGate } from '../work/timer/TimerStartGate';
import { useTaskTimer } from '../work/timer/useTaskTimer';

const MessageHost = lazy(() => import('../messages/MessageHost'));

// The one component the page mounts: it loads the session and the settings, decides between the
// setup screens and the shell, and keeps the page in step with the process.
export function AppRoot() {
  const { t } = useTranslation();
  // Taken once: answers that came while the script was evaluated make the first render the screen.
  const [first] = useState(takeFirstAnswers);
  const [session, setSession] = useState<SessionView | null | undefined>(first.arrived.session);
  const { settings, setSettings, updateSettings } = useSettingsStore(first.arrived.settings ?? null);
  const [policy, setPolicy] = useState<CaptureManaged | null>(null);
  const [chosen, setChosen] = useChosenScreen();
  const [signInRequested, setSignInRequested] = useState(false);
  const [signOutPending, setSignOutPending] = useState(false);
  const [signOutFailed, setSignOutFailed] = useState(false);
  const [consentReviewFailed, setConsentReviewFailed] = useState(false);
  const [selectedEmployee, setSelectedEmployee] = useState<RosterEntry | null>(null);
  const [version, setVersion] = useState('');
  const [memoryRead, setMemoryRead] = useState(first.arrived.memory === true);

  useEffect(() => {
    first.session.then((answer) => setSession(answer ?? null)).catch(() => setSession(null));
    first.settings.then(setSettings).catch(() => undefined);
    void first.version.then(setVersion);
    void first.memory.then(() => setMemoryRead(true));
  }, [first, setSettings]);

  const loaded = session !== undefined && settings !== null && memoryRead;
  const userId = session?.user_id ?? null;
  const businessId = hasBusiness(session ?? null) ? session!.business_id : null;
  const localOnly = settings?.local_only === true;
  const admin = useAdminBusinesses(session);
  const [trackingState, setTrackingState] = useTrackingState(
    loaded && (businessId !== null || localOnly),
  );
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

  const selectWorkspace = async (id: string) => {
    tt.closePermissions();
    const next = await invokeCommand('select_capture_workspace', { businessId: id });
    setPolicy(null);
    setSession(next);
  };

  const signOut = async () => {
    tt.closePermissions();
    setSignOutPending(true);
    setSignOutFailed(false);
    setReportingAllowed(false);
    closeWebAnalytics();
    try {
      if (tt.timer && !(await tt.stop())) throw new Error('the task timer did not stop');
      await invokeCommand('logout');
      setSession(null);
      setPolicy(null);
      setChosen(null);
    } catch {
      setSignOutFailed(true);
    } finally {
      setSignOutPending(false);
    }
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
        selectWorkspace={selectWorkspace}
        signOut={() => void signOut()}
        signOutPending={signOutPending}
        signOutError={signOutFailed ? t('welcome:status.signOutError') : ''}
        requestSignIn={setSignInRequested}
        signedIn={(next) => {
          setSignInRequested(false);
          setSession(next);
        }}
      />
    );
  }

  const adminBusiness = admin.businesses.find((b) => b.id === admin.selected);
  const title =
    current === 'Members' && selectedEmployee ? selectedEmployee.display_name : t(`nav.${current}`);
  const consentNotice =
    d.taskMode ? null : d.keyboardConsentNeeded ? 'keyboard' : d.captureOff ? 'captureOff' : null;

  const openTasks = () => pick('Tasks');
  const request = tt.permissionRequest;
  // The recorder runs, but nothing reaches it until the missing piece is there.
  const waitingFor =
    !d.taskMode && trackingState !== 'paused' && blocksTracking(permissionNotice.missing)
      ? permissionNotice.missing
      : null;
  return (
    <PageMemoryOwner.Provider value={`${userId ?? 'personal'}/${businessId ?? ''}`}>
      <Shell
        session={session ?? null}
        version={version}
        theme={settings.theme || 'System'}
        current={current}
        title={title}
        compact={d.compactNav}
        taskMode={d.taskMode}
        conditions={d}
        unread={unread}
        trackingState={waitingFor ? 'waiting' : trackingState}
        shownStatus={d.shownStatus}
        statusClass={waitingFor ? 'is-idle' : d.statusClass}
        statusTooltip={
          waitingFor
            ? t('statusTooltip.waiting', {
                what: t(`permissions:caps.${waitingFor.key}.label`, { defaultValue: waitingFor.label }),
              })
            : t(d.statusTooltipKey)
        }
        pickerLocked={d.taskMode && tt.timer !== null}
        signOutPending={signOutPending}
        notices={{
          signOutFailed,
          storageUnavailable,
          consentNotice,
          consentReviewFailed,
          onReviewConsent: () => {
            setConsentReviewFailed(false);
            void updateSettings({ onboarding_completed: false }).then((ok) => setConsentReviewFailed(!ok));
          },
          permissionNotice: d.taskMode ? null : permissionNotice.row,
          onDismissPermissions: permissionNotice.dismiss,
        }}
        screen={screenHandOver(current, {
          session: session ?? null,
          settings,
          policy,
          taskMode: d.taskMode,
          compact: d.compactNav,
          version,
          signedInForFeedback: d.signedInForFeedback,
          adminBusiness,
          selectedEmployee,
          updateSettings,
          go: pick,
          viewEmployee: setSelectedEmployee,
          repliesSeen: () => setUnread(0),
          tt,
        })}
        businessSwitcher={
          admin.businesses.length > 0 ? (
            <BusinessSwitcher
              businesses={admin.businesses}
              bizId={admin.selected}
              onSelect={(id) => {
                admin.setSelected(id);
                setSelectedEmployee(null);
              }}
            />
          ) : null
        }
        titleBarEnd={
          <>
            {tt.timer && (current !== 'Tasks' || !tt.ctx) ? (
              <HeaderTaskTimer timer={tt.timer} onOpen={current === 'Tasks' ? undefined : openTasks} />
            ) : null}
            <StatusIndicator
              status={d.shownStatus}
              onToggleTracking={toggleTracking}
              workspaceTracking={d.taskMode}
              timerRunning={tt.timer !== null}
              onOpenTasks={openTasks}
              onStopTimer={() => void tt.stop()}
            />
          </>
        }
        onPick={pick}
        onToggleTracking={toggleTracking}
        onTheme={(theme) => void updateSettings({ theme })}
        onSelectWorkspace={selectWorkspace}
        onSignOut={() => void signOut()}
        onSetUpAccount={() => {
          setSignInRequested(true);
          void updateSettings({ local_only: false });
        }}
      />
      <Suspense fallback={null}>
        <MessageHost user={d.signedInForFeedback ? (session?.email ?? null) : null} version={version} />
      </Suspense>
      {request && request.blockers ? (
        <TimerStartGate
          blockers={request.blockers}
          checking={request.checking}
          workspaceName={d.currentWorkspace?.name ?? ''}
          onConsentScreenshots={() => updateSettings({ screenshot_consented: true })}
          onConsentActivityCounts={() => updateSettings({ activity_counts_consented: true })}
          onEnableBrowser={() => updateSettings({ workspace_browser_consented: true })}
          onRecheck={tt.recheckPermissions}
          onStart={tt.retryStart}
          onClose={tt.closePermissions}
        />
      ) : null}
    </PageMemoryOwner.Provider>
  );
}
