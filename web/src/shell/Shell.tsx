import { type ComponentType, type ReactNode, Suspense, useRef } from 'react';
import { useTranslation } from 'react-i18next';
import type { SessionView, TrackingState } from '../bridge/records';
import { startWindowDrag } from '../bridge/window';
import { LanguageSwitcher } from '../components/LanguageSwitcher';
import { ScreenNoticePlace } from '../components/ScreenNotice';
import { WindowControls } from '../components/WindowControls';
import { AccountBox } from './AccountBox';
import { Brand } from './Brand';
import { ContentNotices } from './ContentNotices';
import { ADMIN_SCREENS, type NavConditions, type NavId, isNavShown } from './nav';
import { SCREENS, type ScreenHandOver } from './screens';
import { SidebarNav } from './SidebarNav';
import { StatusPill, type StatusShown } from './StatusPill';
import { ThemeControl } from './ThemeControl';
import { useKeptScroll } from './useKeptScroll';
import { useTitleRoom } from './useTitleRoom';

export type ShellProps = {
  session: SessionView | null;
  version: string;
  theme: string;
  current: NavId;
  title: string;
  compact: boolean;
  taskMode: boolean;
  conditions: NavConditions;
  unread: number;
  trackingState: StatusShown;
  shownStatus: TrackingState;
  statusClass: string;
  statusTooltip: string;
  pickerLocked: boolean;
  signOutPending: boolean;
  notices: Omit<Parameters<typeof ContentNotices>[0], 'onPermissions' | 'onOpenPermissions'>;
  screen: ScreenHandOver | null; // null: an administration screen whose workspace is not known yet
  // Changes with the screen shown (another member's reports too): the focus in it goes to the heading.
  screenKey: string;
  businessSwitcher?: ReactNode;
  titleBarEnd?: ReactNode; // the running task and the status menu
  onPick: (id: NavId) => void;
  onToggleTracking: () => void;
  onTheme: (theme: string) => void;
  onSelectWorkspace: (id: string) => Promise<unknown>;
  onSignOut: () => void;
  onSetUpAccount: () => void;
};

export function Shell(p: ShellProps) {
  const { t } = useTranslation();
  const contentKey = `${p.session?.user_id ?? 'personal'}|${p.session?.business_id ?? ''}`;
  const content = useRef<HTMLDivElement>(null);
  const titleBar = useRef<HTMLElement>(null);
  const windowTitle = useRef<HTMLDivElement>(null);
  const noticePlace = useRef<HTMLDivElement>(null);
  useKeptScroll(content, p.current);
  useTitleRoom(titleBar, windowTitle);
  return (
    <div className="app">
      <header className="app-titlebar" ref={titleBar} onMouseDown={startWindowDrag}>
        <WindowControls side="start" />
        <div className="app-titlebar-title" ref={windowTitle}>
          {t('appName')} — {p.title}
        </div>
        {p.titleBarEnd}
        <WindowControls side="end" />
      </header>
      <div className="app-body">
        <aside className="sidebar">
          <Brand version={p.version} />
          <SidebarNav
            compact={p.compact}
            conditions={p.conditions}
            current={p.current}
            unread={p.unread}
            onPick={p.onPick}
          />
          <div className="sidebar-foot">
            {!p.compact && !p.taskMode ? (
              <div
                className={p.trackingState === 'tracking' ? 'side-status' : `side-status ${p.trackingState}`}
                title={p.statusTooltip}
              >
                <span className="dot" />
                {t(`status.${p.trackingState}`)}
              </div>
            ) : null}
            <AccountBox
              session={p.session}
              pickerLocked={p.pickerLocked}
              signOutPending={p.signOutPending}
              onSelectWorkspace={p.onSelectWorkspace}
              onSignOut={p.onSignOut}
              onSetUpAccount={p.onSetUpAccount}
            />
          </div>
        </aside>
        <main className="main">
          <div className="header">
            <h1 tabIndex={-1} data-screen-heading>
              {p.title}
            </h1>
            <div className="header-right">
              {ADMIN_SCREENS.has(p.current) ? p.businessSwitcher : null}
              {!p.compact ? <LanguageSwitcher compact /> : null}
              {!p.compact || p.current === 'Settings' ? <ThemeControl theme={p.theme} onChange={p.onTheme} /> : null}
              <StatusPill
                taskMode={p.taskMode}
                shownStatus={p.shownStatus}
                trackingState={p.trackingState}
                statusClass={p.statusClass}
                tooltip={p.statusTooltip}
                onToggle={p.onToggleTracking}
              />
            </div>
          </div>
          <div className="content" key={contentKey} ref={content} data-screen={p.screenKey}>
            <ContentNotices
              {...p.notices}
              onPermissions={p.current === 'Permissions'}
              onOpenPermissions={() => p.onPick('Permissions')}
            />
            <ScreenNoticePlace.Provider value={noticePlace}>
              <CurrentScreen {...p} />
            </ScreenNoticePlace.Provider>
          </div>
          <div className="screen-notice-place" ref={noticePlace} />
        </main>
      </div>
    </div>
  );
}

function CurrentScreen(p: ShellProps) {
  const { t } = useTranslation();
  if (!isNavShown(p.current, p.conditions)) return null;
  if (!p.screen) {
    return p.current === 'Teams' ? null : <p className="muted vm-adminboard__msg">{t('loading')}</p>;
  }
  return (
    <Suspense fallback={null}>
      <ScreenOf {...p.screen} />
    </Suspense>
  );
}

function ScreenOf({ id, props }: ScreenHandOver) {
  // A hand-over pairs a screen with its own props (ScreenHandOver), which the compiler cannot
  // follow through the lookup.
  const Screen = SCREENS[id] as ComponentType<typeof props>;
  return <Screen {...props} />;
}
