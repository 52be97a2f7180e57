import { useTranslation } from 'react-i18next';
import { PauseIcon } from '../components/icons';
import type { TrackingState } from '../bridge/records';

// What the status shows: the recorder's state, or that tracking waits for a missing piece of the
// desktop (our shell extension) while the recorder itself runs.
export type StatusShown = TrackingState | 'waiting';

type Props = {
  taskMode: boolean;
  shownStatus: TrackingState;
  trackingState: StatusShown;
  statusClass: string;
  tooltip: string;
  onToggle: () => void;
};

// In task mode a plain status display (the page's live region says its changes, once); otherwise
// the pause switch with its tooltip.
export function StatusPill({ taskMode, shownStatus, trackingState, statusClass, tooltip, onToggle }: Props) {
  const { t } = useTranslation();
  if (taskMode) {
    return (
      <span className={`vm-trackpill ${statusClass}`}>
        <span className="vm-trackpill__dot" />
        {t(`status.${shownStatus}`)}
      </span>
    );
  }
  return (
    <span className="vemto-tip">
      <button type="button" className={`vm-trackpill ${statusClass}`} aria-label={tooltip} onClick={onToggle}>
        {trackingState === 'paused' ? <PauseIcon className="vm-trackpill__glyph" /> : <span className="vm-trackpill__dot" />}
        {t(`status.${trackingState}`)}
      </button>
      <span className="vemto-tip__bubble" role="tooltip">
        {tooltip}
      </span>
    </span>
  );
}
