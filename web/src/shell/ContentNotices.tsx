import { useTranslation } from 'react-i18next';
import { ArrowRightIcon } from '../components/icons';

type Props = {
  signOutFailed: boolean;
  storageUnavailable: boolean;
  consentNotice: 'keyboard' | 'captureOff' | null;
  consentReviewFailed: boolean;
  onReviewConsent: () => void;
  permissionNotice: boolean;
  onPermissions: boolean;
  onOpenPermissions: () => void;
  onDismissPermissions: () => void;
};

// The notices above the current screen, in their fixed order.
export function ContentNotices(p: Props) {
  const { t } = useTranslation(['welcome', 'permissions', 'common']);
  return (
    <>
      {p.signOutFailed ? (
        <div className="shell-notice shell-notice--danger" role="alert">
          {t('welcome:status.signOutError')}
        </div>
      ) : null}
      {p.storageUnavailable ? (
        <div className="shell-notice" role="alert">
          {t('welcome:status.storageUnavailable')}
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
      {p.permissionNotice ? (
        <div className="perm-notice" role="status">
          <div className="perm-notice__text">
            <strong>{t('permissions:startupNotice.title')}</strong>
            <span>{t('permissions:startupNotice.body')}</span>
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
