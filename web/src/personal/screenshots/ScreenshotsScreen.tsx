import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { invokeCommand } from '../../bridge/invoke';
import { nextPermissionRows } from '../../bridge/permissionRows';
import type { CapabilityRow, Screenshot } from '../../bridge/records';
import { Card } from '../../components/Card';
import { CameraIcon } from '../../components/icons';
import { listAnswer } from '../common/answers';
import { fullTime } from '../../format/display';
import { nowSecond, startOfToday } from '../common/localDay';
import { useLatestPoll } from '../common/useLatestPoll';
import { useLanguage } from '../../i18n/useLanguage';
import { ScreenshotThumb } from './ScreenshotThumb';
import { recordingDeniedView, statusLine } from './statusLine';

const POLL_MS = 5000;

type Props = {
  intervalSeconds: number | null;
  workspaceTracking?: boolean;
  workspaceScreenshotsEnabled?: boolean;
  onOpenPermissions: () => void;
};

const readList = async () =>
  listAnswer<Screenshot>(
    await invokeCommand('screenshot_list', { fromTs: startOfToday(), toTs: nowSecond() }),
    'screenshot_list',
  );
// Through the page's one caller of `permissions_status`, which never has two calls out.
const readDenied = async () =>
  listAnswer<CapabilityRow>(await nextPermissionRows(), 'permissions_status').some(
    (row) => row.key === 'screen_recording' && row.state === 'denied',
  );

// Today's screenshots of the current capture, newest first.
export default function ScreenshotsScreen({
  intervalSeconds,
  workspaceTracking = false,
  workspaceScreenshotsEnabled,
  onOpenPermissions,
}: Props) {
  const { t } = useTranslation('media');
  const language = useLanguage();
  const [shots, setShots] = useState<Screenshot[]>([]);
  const [message, setMessage] = useState<string>();
  const [capturing, setCapturing] = useState(false);
  const [denied, setDenied] = useState(false);
  const reloadList = useLatestPoll({
    read: readList,
    onAnswer: setShots,
    onError: (err) => setMessage(String(err)),
    intervalMs: POLL_MS,
  });
  useLatestPoll({ read: readDenied, onAnswer: setDenied, intervalMs: POLL_MS });

  const context = { intervalSeconds, workspaceTracking, workspaceScreenshotsEnabled, denied };

  const captureNow = async () => {
    setCapturing(true);
    setMessage(undefined);
    try {
      const count = await invokeCommand('capture_now');
      setMessage(count > 0 ? t('screenshots.captured', { count }) : t('screenshots.capturedZero'));
      await reloadList();
    } catch (err) {
      setMessage(t('screenshots.captureFailed', { error: String(err) }));
    } finally {
      setCapturing(false);
    }
  };

  return (
    <div className="vm-shots">
      <div className="vm-shots-bar">
        <div className="vm-shots-bar__txt">
          <h2 className="vm-panel__title">{t('screenshots.title')}</h2>
          <p className="vm-panel__sub" role="status">
            {statusLine(context, t)}
          </p>
        </div>
        {!workspaceTracking ? (
          <button type="button" className="vemto-btn vemto-btn--primary" disabled={capturing} onClick={captureNow}>
            <CameraIcon />
            {capturing ? t('screenshots.capturing') : t('screenshots.captureNow')}
          </button>
        ) : null}
      </div>
      {recordingDeniedView(context) ? (
        <button type="button" className="vemto-btn vemto-btn--secondary" onClick={onOpenPermissions}>
          {t('common:nav.Permissions')}
        </button>
      ) : null}
      {message !== undefined ? (
        <p className="vm-panel__sub" style={{ marginBottom: 12, whiteSpace: 'pre-line' }}>
          {message}
        </p>
      ) : null}
      {shots.length === 0 ? (
        <Card>
          <p className="muted" style={{ fontSize: 12 }}>
            {t('screenshots.empty')}
          </p>
        </Card>
      ) : (
        <div className="vm-shots-grid">
          {shots.map((shot) => {
            const time = fullTime(shot.ts, language);
            const title = t('screenshots.shotTitle', { time, display: shot.display_id ?? '?' });
            // Focusable so that its tooltip's text reaches the keyboard and a screen reader too.
            return (
              <div className="vm-shot" key={shot.file_path} title={title} tabIndex={0} role="img" aria-label={title}>
                <ScreenshotThumb shot={shot} alt={t('screenshots.shotAlt', { time })} />
                <span className="vm-shot__veil" />
                <span className="vm-shot__time">{time}</span>
              </div>
            );
          })}
        </div>
      )}
    </div>
  );
}
