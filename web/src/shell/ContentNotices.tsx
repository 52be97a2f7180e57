import type { TFunction } from 'i18next';
import { useTranslation } from 'react-i18next';
import type { CapabilityRow, StorageProblem } from '../bridge/records';
import { ArrowRightIcon } from '../components/icons';
import { formatSize } from '../format/size';
import { currentLanguage } from '../i18n';

type Props = {
  signOutFailed: boolean;
  storageUnavailable: StorageProblem | null;
  consentNotice: 'keyboard' | 'captureOff' | null;
  consentReviewFailed: boolean;
  onReviewConsent: () => void;
  permissionNotice: CapabilityRow | null; // the first missing required row
  onPermissions: boolean;
  onOpenPermissions: () => void;
  onDismissPermissions: () => void;
};

function storageText(problem: StorageProblem, t: TFunction) {
  if (problem.roomNeeded === null) return t('welcome:status.storageUnavailable');
  const size = formatSize(problem.roomNeeded, currentLanguage(), 'up');
  return t(problem.held ? 'welcome:status.storageHeld' : 'welcome:status.storageNoRoom', { size });
}

// The notices above the current screen, in their fixed order.
export function ContentNotices(p: Props) {
  const { t } = useTranslation(['welcome', 'permissions', 'common']);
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
          {storageText(p.storageUnavailable, t)}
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
