import type { TFunction } from 'i18next';
import { useTranslation } from 'react-i18next';
import type { CapabilityRow, HoldCause, LostAtQuit, StorageProblem } from '../bridge/records';
import { ArrowRightIcon } from '../components/icons';
import { clockTime, dayDate } from '../format/display';
import { formatSize } from '../format/size';
import { useLanguage } from '../i18n/useLanguage';

type Props = {
  signOutFailed: boolean;
  storageUnavailable: StorageProblem | null;
  lostAtQuit: LostAtQuit | null;
  onDismissLost: () => void;
  consentNotice: 'keyboard' | 'captureOff' | null;
  consentReviewFailed: boolean;
  onReviewConsent: () => void;
  permissionNotice: CapabilityRow | null; // the first missing required row
  onPermissions: boolean;
  onOpenPermissions: () => void;
  onDismissPermissions: () => void;
};

const HELD_TEXT: Record<HoldCause, string> = {
  no_room: 'welcome:status.storageHeldFull',
  quota: 'welcome:status.storageHeldQuota',
  disk_error: 'welcome:status.storageHeldDiskError',
  unavailable: 'welcome:status.storageHeldUnavailable',
};

// What is held and why, with the room to free on a full disk where it is known.
function storageText(problem: StorageProblem, t: TFunction, language: string) {
  if (problem.cause === null) return t('welcome:status.storageUnavailable');
  if (problem.cause === 'no_room' && problem.roomNeeded !== null)
    return t('welcome:status.storageHeld', { size: formatSize(problem.roomNeeded, language, 'up') });
  return t(HELD_TEXT[problem.cause]);
}

// The span lost, in the person's language: the day and time it began and the time it ended (with
// its day when that is another).
function lostText(lost: LostAtQuit, t: TFunction, language: string) {
  if (lost.from === null || lost.to === null) return t('welcome:status.recordingLostUnknown');
  const from = `${dayDate(lost.from, language)} ${clockTime(lost.from, language)}`;
  const sameDay = dayDate(lost.from, language) === dayDate(lost.to, language);
  const to = sameDay ? clockTime(lost.to, language) : `${dayDate(lost.to, language)} ${clockTime(lost.to, language)}`;
  return t('welcome:status.recordingLost', { from, to });
}

// The notices above the current screen, in their fixed order.
export function ContentNotices(p: Props) {
  const { t } = useTranslation(['welcome', 'permissions', 'common']);
  const language = useLanguage();
  const notice = p.permissionNotice;
  return (
    <>
      {p.signOutFailed ? (
        <div className="shell-notice shell-notice--danger" role="alert">
          {t('welcome:status.signOutError')}
        </div>
      ) : null}
      {p.storageUnavailable ? (
        <div className="shell-notice" role="alert">
          {storageText(p.storageUnavailable, t, language)}
        </div>
      ) : null}
      {p.lostAtQuit ? (
        <div className="shell-notice" role="alert">
          <span>{lostText(p.lostAtQuit, t, language)}</span>
          <button
            type="button"
            className="perm-notice__close shell-notice__close"
            aria-label={t('welcome:status.recordingLostDismiss')}
            onClick={p.onDismissLost}
          >
            ×
          </button>
        </div>
      ) : null}
      {p.consentNotice ? (
        <div className="shell-notice">
          <span>
            {p.consentNotice === 'keyboard'
              ? t('welcome:consent.keyboardConsentNeeded')
              : t('welcome:consent.captureOff')}
            {p.consentReviewFailed ? (
              <span className="shell-notice__error" role="alert">
                {' '}
                {t('welcome:consent.saveError')}
              </span>
            ) : null}
          </span>
          <button type="button" className="shell-notice__link" onClick={p.onReviewConsent}>
            {t('welcome:consent.review')}
          </button>
        </div>
      ) : null}
      {notice ? (
        <div className="perm-notice" role="status">
          <div className="perm-notice__text">
            <strong>{noticeTitle(t, notice)}</strong>
            <span>{noticeBody(t, notice)}</span>
            {p.onPermissions ? null : (
              <button type="button" className="perm-notice__link" onClick={p.onOpenPermissions}>
                {t('permissions:startupNotice.open')} <ArrowRightIcon width={12} height={12} />
              </button>
            )}
          </div>
          <button
            type="button"
            className="perm-notice__close"
            aria-label={t('permissions:startupNotice.dismiss')}
            onClick={p.onDismissPermissions}
          >
            ×
          </button>
        </div>
      ) : null}
    </>
  );
}

type Translate = (key: string, options?: { defaultValue: string }) => string;

// The row's own heading, else the screen-recording one.
function noticeTitle(t: Translate, row: CapabilityRow): string {
  return t(`permissions:caps.${row.key}.noticeTitle`, { defaultValue: '' }) || t('permissions:startupNotice.title');
}

// What to do, in the row's words: a text for the notice where the row's reason needs other words,
// else the reason as the row says it, else the screen-recording step.
function noticeBody(t: Translate, row: CapabilityRow): string {
  const reason = row.reason ?? '';
  return (
    (reason && t(`permissions:caps.${row.key}.notice_${reason}`, { defaultValue: '' })) ||
    (reason && t(`permissions:caps.${row.key}.${reason}`, { defaultValue: '' })) ||
    t('permissions:startupNotice.body')
  );
}
