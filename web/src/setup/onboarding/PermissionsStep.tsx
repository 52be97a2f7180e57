import { useTranslation } from 'react-i18next';
import { ShieldCheckIcon } from '../../components/icons';
import PermissionsScreen from '../../components/permissions/PermissionsScreen';

// The last page: the compact permission list, which requests and checks access itself.
export function PermissionsStep() {
  const { t } = useTranslation('onboarding');
  return (
    <>
      <span className="perm-shield">
        <ShieldCheckIcon />
      </span>
      <h1 className="login-title">{t('step3.heading')}</h1>
      <p className="login-sub">{t('step3.subtitle')}</p>
      <div className="onb-perms">
        <PermissionsScreen compact />
      </div>
    </>
  );
}
