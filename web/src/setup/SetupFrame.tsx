import type { ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { BrandMark } from '../components/BrandMark';
import { LanguageSwitcher } from '../components/LanguageSwitcher';
import { ArrowLeftIcon } from '../components/icons';
import { WelcomeTitleBar } from './WelcomeTitleBar';

type Props = {
  children: ReactNode;
  className?: string;
  brand?: boolean;
  onBack?: () => void;
  backDisabled?: boolean;
  // Names the step shown, so that the focus goes to its heading when it changes.
  screen?: string;
};

// What every setup screen stands in: title bar, optional back link, language switcher, brand mark.
export function SetupFrame({ children, className, brand = true, onBack, backDisabled = false, screen }: Props) {
  const { t } = useTranslation('auth');
  return (
    // The whole step is the page's main part: a setup step has no other.
    <main className={className ? `login welcome ${className}` : 'login welcome'} data-screen={screen}>
      <WelcomeTitleBar />
      {onBack ? (
        <button type="button" className="welcome-back" onClick={onBack} disabled={backDisabled}>
          <ArrowLeftIcon />
          {t('login.back')}
        </button>
      ) : null}
      <div className="welcome-lang">
        <LanguageSwitcher compact />
      </div>
      {brand ? <BrandMark /> : null}
      {children}
    </main>
  );
}
