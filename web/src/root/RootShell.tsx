import { Suspense, lazy, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { PageMemoryOwner } from '../bridge/pageMemory';
import type {
  CapabilityRow,
  CaptureManaged,
  LostAtQuit,
  RosterEntry,
  SessionView,
  Settings,
  TrackingState,
} from '../bridge/records';
import { BusinessSwitcher } from '../admin/shared/BusinessSwitcher';
import type { NavId } from '../shell/nav';
import { Shell } from '../shell/Shell';
import type { Derived } from './derive';
import { screenHandOver } from './screenProps';
import type { useAccountActions } from './useAccountActions';
import type { useAdminBusinesses } from './useAdminBusinesses';
import { blocksTracking } from './usePermissionNotice';
import { HeaderTaskTimer } from '../work/timer/HeaderTaskTimer';
import { StatusIndicator } from '../work/timer/StatusIndicator';
import { TimerStartGate } from '../work/timer/TimerStartGate';
import type { TaskTimer } from '../work/timer/useTaskTimer';
import type { StorageProblem } from './useStoragePoll';

const MessageHost = lazy(() => import('../messages/MessageHost'));

export type RootShellProps = {
  // Whose page memory this window's screens read and write.
  memoryOwner: string;
  session: SessionView | null;
  settings: Settings;
  updateSettings: (patch: Partial<Settings>, onFailure?: (failure: unknown) => void) => Promise<boolean>;
  policy: CaptureManaged | null;
  version: string;
  d: Derived;
  tt: TaskTimer;
  current: NavId;
  pick: (id: NavId) => void;
  admin: ReturnType<typeof useAdminBusinesses>;
  account: ReturnType<typeof useAccountActions>;
  selectedEmployee: RosterEntry | null;
  setSelectedEmployee: (employee: RosterEntry | null) => void;
  trackingState: TrackingState;
  toggleTracking: () => void;
  permissionNotice: { row: CapabilityRow | null; missing: CapabilityRow | null; dismiss: () => void };
  storageUnavailable: StorageProblem | null;
  lostAtQuit: { lost: LostAtQuit | null; dismiss: () => void };
  unread: number;
  repliesSeen: () => void;
  onSetUpAccount: () => void;
};

// The signed-in (or personal) window: the shell with its screen, the header's timer and status
// menu, the service's messages and the task timer's permission gate.
export function RootShell(p: RootShellProps) {
  const { t } = useTranslation();
  const [consentReviewFailed, setConsentReviewFailed] = useState(false);
  const { d, tt, session, settings } = p;
  const adminBusiness = p.admin.businesses.find((b) => b.id === p.admin.selected);
  const title = p.current === 'Members' && p.selectedEmployee ? p.selectedEmployee.display_name : t(`nav.${p.current}`);
  const consentNotice = d.taskMode ? null : d.keyboardConsentNeeded ? 'keyboard' : d.captureOff ? 'captureOff' : null;
  // The recorder runs, but nothing reaches it until the missing piece is there.
  const missing = p.permissionNotice.missing;
  const waitingFor = !d.taskMode && p.trackingState !== 'paused' && blocksTracking(missing) ? missing : null;
  const request = tt.permissionRequest;
  return (
    <PageMemoryOwner.Provider value={p.memoryOwner}>
      <Shell
        session={session}
        version={p.version}
        theme={settings.theme || 'System'}
        current={p.current}
        title={title}
        screenKey={`${p.current}/${p.selectedEmployee?.id ?? ''}`}
        compact={d.compactNav}
        taskMode={d.taskMode}
        conditions={d}
        unread={p.unread}
        trackingState={waitingFor ? 'waiting' : p.trackingState}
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
        signOutPending={p.account.signOutPending}
        notices={{
          signOutFailed: p.account.signOutFailed,
          storageUnavailable: p.storageUnavailable,
          lostAtQuit: p.lostAtQuit.lost,
          onDismissLost: p.lostAtQuit.dismiss,
          consentNotice,
          consentReviewFailed,
          onReviewConsent: () => {
            setConsentReviewFailed(false);
            void p.updateSettings({ onboarding_completed: false }).then((ok) => setConsentReviewFailed(!ok));
          },
          permissionNotice: d.taskMode ? null : p.permissionNotice.row,
          onDismissPermissions: p.permissionNotice.dismiss,
        }}
        screen={screenHandOver(p.current, {
          session,
          settings,
          policy: p.policy,
          taskMode: d.taskMode,
          compact: d.compactNav,
          version: p.version,
          signedInForFeedback: d.signedInForFeedback,
          adminBusiness,
          selectedEmployee: p.selectedEmployee,
          updateSettings: p.updateSettings,
          go: p.pick,
          viewEmployee: p.setSelectedEmployee,
          repliesSeen: p.repliesSeen,
          tt,
        })}
        businessSwitcher={<AdminSwitcher {...p} />}
        titleBarEnd={<TitleBarEnd {...p} />}
        onPick={p.pick}
        onToggleTracking={p.toggleTracking}
        onTheme={(theme) => void p.updateSettings({ theme })}
        onSelectWorkspace={p.account.selectWorkspace}
        onSignOut={p.account.signOut}
        onSetUpAccount={p.onSetUpAccount}
      />
      <Suspense fallback={null}>
        <MessageHost user={d.signedInForFeedback ? (session?.email ?? null) : null} version={p.version} />
      </Suspense>
      {request && request.blockers ? (
        <TimerStartGate
          blockers={request.blockers}
          checking={request.checking}
          workspaceName={d.currentWorkspace?.name ?? ''}
          onConsentScreenshots={() => p.updateSettings({ screenshot_consented: true })}
          onConsentActivityCounts={() => p.updateSettings({ activity_counts_consented: true })}
          onEnableBrowser={() => p.updateSettings({ workspace_browser_consented: true })}
          onRecheck={tt.recheckPermissions}
          onStart={tt.retryStart}
          onClose={tt.closePermissions}
        />
      ) : null}
    </PageMemoryOwner.Provider>
  );
}

function AdminSwitcher({ admin, setSelectedEmployee }: RootShellProps) {
  if (admin.businesses.length === 0) return null;
  return (
    <BusinessSwitcher
      businesses={admin.businesses}
      bizId={admin.selected}
      onSelect={(id) => {
        admin.setSelected(id);
        setSelectedEmployee(null);
      }}
    />
  );
}

// The running task (a way to Tasks from elsewhere) and the status menu.
function TitleBarEnd({ tt, current, d, pick, toggleTracking }: RootShellProps) {
  const openTasks = () => pick('Tasks');
  return (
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
  );
}
