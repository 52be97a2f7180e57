import type { ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import type { TrackingState } from '../../bridge/records';
import { ListCheckIcon, PauseIcon, PlayIcon, StopIcon, TrackingIcon } from '../../components/icons';
import { usePopupList } from '../../components/usePopupList';

type Props = {
  status: TrackingState;
  onToggleTracking: () => void;
  workspaceTracking?: boolean;
  timerRunning?: boolean;
  onOpenTasks?: () => void;
  onStopTimer?: () => void;
};

const COLOURS: Record<TrackingState, string> = {
  tracking: '#10b981',
  idle: '#f59e0b',
  paused: '#3b82f6',
  stopped: 'var(--text-muted)',
};

type Item = { key: string; icon: ReactNode; label: string; disabled?: boolean; run: () => void };

// The title bar's status button and its menu of the actions that fit the mode.
export function StatusIndicator(p: Props) {
  const { t } = useTranslation();
  const taskMode = p.workspaceTracking === true;
  const status: TrackingState = taskMode && (!p.timerRunning || p.status === 'paused') ? 'stopped' : p.status;
  const label = t(`status.${status}`);
  const colour = COLOURS[status];

  const items: Item[] = [];
  if (taskMode) {
    if (p.onOpenTasks) items.push({ key: 'tasks', icon: <ListCheckIcon />, label: t('nav.Tasks'), run: p.onOpenTasks });
    if (p.timerRunning && p.onStopTimer) {
      items.push({ key: 'stop', icon: <StopIcon />, label: t('status.stopTimer'), run: p.onStopTimer });
    }
  } else {
    const paused = p.status === 'paused';
    items.push({ key: 'start', icon: <PlayIcon />, label: t('welcome:tray.start'), disabled: !paused, run: p.onToggleTracking });
    items.push({ key: 'stop', icon: <StopIcon />, label: t('welcome:tray.stop'), disabled: paused, run: p.onToggleTracking });
  }
  const menu = usePopupList({
    count: items.length,
    selected: -1,
    disabled: (index) => items[index]?.disabled === true,
    onPick: (index) => items[index]!.run(),
  });
  const glyph = status === 'paused' ? <PauseIcon /> : status === 'stopped' ? <StopIcon /> : <TrackingIcon />;

  return (
    <div className="tray" ref={menu.box}>
      <button
        {...menu.triggerProps}
        type="button"
        className="tray-trigger"
        style={{ color: colour }}
        aria-label={`${t('welcome:tray.status')}: ${label}`}
        aria-haspopup="menu"
      >
        {glyph}
      </button>
      {menu.open ? (
        <div {...menu.listProps} className="tray-menu" role="menu" aria-label={t('welcome:tray.status')}>
          <div className="tray-head">
            <span className="tray-status">
              <span className="tray-dot" style={{ background: colour }} />
              {t('welcome:tray.status')} : {label}
            </span>
          </div>
          <div className="tray-sep" />
          {items.map((item, index) => (
            <button
              key={item.key}
              {...menu.optionProps(index)}
              type="button"
              role="menuitem"
              className={index === menu.focused ? 'tray-item is-focused' : 'tray-item'}
              disabled={item.disabled}
            >
              {item.icon}
              {item.label}
            </button>
          ))}
        </div>
      ) : null}
    </div>
  );
}
