import { useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { ArrowRightIcon, LaptopIcon, TeamIcon } from '../components/icons';
import { SetupFrame } from './SetupFrame';

type Props = {
  onUseLocally: () => Promise<boolean>;
  onSignIn: () => void;
};

// First screen of a signed-out installation: personal mode or sign-in.
export function WelcomeScreen({ onUseLocally, onSignIn }: Props) {
  const { t } = useTranslation('welcome');
  const [busy, setBusy] = useState(false);
  const [failed, setFailed] = useState(false);
  const running = useRef(false);

  const chooseLocal = async () => {
    if (running.current) return;
    running.current = true;
    setBusy(true);
    setFailed(false);
    try {
      if (!(await onUseLocally())) setFailed(true);
    } finally {
      running.current = false;
      setBusy(false);
    }
  };

  return (
    <SetupFrame>
      <div className="login-card">
        <h1 className="login-title">{t('welcome.title')}</h1>
        <p className="login-sub">{t('welcome.sub')}</p>
        <div className="persona-grid">
          <button type="button" className="persona-card focal" disabled={busy} onClick={() => void chooseLocal()}>
            <span className="p-icon">
              <LaptopIcon />
            </span>
            <span className="p-title">{t('welcome.local.title')}</span>
            <span className="p-desc">{t('welcome.local.desc')}</span>
            <span className="p-action">
              {t('welcome.local.next')}
              <ArrowRightIcon className="p-arrow" />
            </span>
          </button>
          <button type="button" className="persona-card" disabled={busy} onClick={onSignIn}>
            <span className="p-icon">
              <TeamIcon />
            </span>
            <span className="p-title">{t('welcome.account.title')}</span>
            <span className="p-desc">{t('welcome.account.desc')}</span>
            <span className="p-action">
              {t('welcome.account.signIn')}
              <ArrowRightIcon className="p-arrow" />
            </span>
          </button>
        </div>
        {failed ? (
          <p className="login-error" role="alert">
            {t('consent.saveError')}
          </p>
        ) : null}
        <p className="welcome-foot">{t('welcome.workspaceAccountHint')}</p>
      </div>
    </SetupFrame>
  );
}
