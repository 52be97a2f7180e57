import { type ReactNode, useEffect, useId, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import type { TrackingState } from '../../bridge/records';
import { ListCheckIcon, PauseIcon, PlayIcon, StopIcon, TrackingIcon } from '../../components/icons';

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
  const [open, setOpen] = useState(false);
  const wrapper = useRef<HTMLDivElement>(null);
  const trigger = useRef<HTMLButtonElement>(null);
  const menuId = useId();
  const taskMode = p.workspaceTracking === true;
  const status: TrackingState = taskMode && (!p.timerRunning || p.status === 'paused') ? 'stopped' : p.status;
  const label = t(`status.${status}`);
  const colour = COLOURS[status];

  useEffect(() => {
    if (!open) return;
    const outside = (e: Event) => {
      if (e.target instanceof Node && !wrapper.current?.contains(e.target)) setOpen(false);
    };
    const escape = (e: KeyboardEvent) => {
      if (e.key !== 'Escape') return;
      setOpen(false);
      trigger.current?.focus();
    };
    document.addEventListener('pointerdown', outside);
    document.addEventListener('focusin', outside);
    document.addEventListener('keydown', escape);
    return () => {
      document.removeEventListener('pointerdown', outside);
      document.removeEventListener('focusin', outside);
      document.removeEventListener('keydown', escape);
    };
  }, [open]);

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
  const choose = (item: Item) => {
    setOpen(false);
    trigger.current?.focus();
    item.run();
  };
  const glyph = status === 'paused' ? <PauseIcon /> : status === 'stopped' ? <StopIcon /> : <TrackingIcon />;

  return (
    <div className="tray" ref={wrapper}>
      <button
        ref={trigger}
        type="button"
        className="tray-trigger"
        style={{ color: colour }}
        aria-label={`${t('welcome:tray.status')}: ${label}`}
        aria-haspopup="menu"
        aria-expanded={open}
        aria-controls={open ? menuId : undefined}
        onClick={() => setOpen((v) => !v)}
      >
        {glyph}
      </button>
      {open ? (
        <div className="tray-menu" role="menu" id={menuId}>
          <div className="tray-head">
            <span className="tray-status">
              <span className="tray-dot" style={{ background: colour }} />
              {t('welcome:tray.status')} : {label}
            </span>
          </div>
          <div className="tray-sep" />
          {items.map((item) => (
            <button
              key={item.key}
              type="button"
              role="menuitem"
              className="tray-item"
              disabled={item.disabled}
              onClick={() => choose(item)}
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
