import type { ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import type { CaptureManaged } from '../../bridge/records';
import { CameraIcon, ClockIcon, EyeIcon, GlobeIcon, KeyboardIcon } from '../../components/icons';
import type { Persona } from './steps';

type Props = { persona: Persona; taskMode: boolean; policy: CaptureManaged | null };

type CaptureCard = { tone: string; icon: ReactNode; title: string; description: string };

// What is captured and who sees it. In task mode only the kinds the workspace requires are shown.
export function ConsentStep({ persona, taskMode, policy }: Props) {
  const { t } = useTranslation(['welcome', 'permissions', 'auth']);
  const cards: CaptureCard[] = [];
  if (!taskMode || policy?.require_screenshots === true) {
    cards.push({
      tone: 'cc-purple',
      icon: <CameraIcon />,
      title: t('welcome:consent.shots.t'),
      description: t('welcome:consent.shots.d'),
    });
  }
  if (!taskMode || policy?.require_activity_counts === true) {
    cards.push({
      tone: 'cc-blue',
      icon: <KeyboardIcon />,
      title: taskMode ? t('permissions:timerGate.activityCounts') : t('welcome:consent.keys.t'),
      description: taskMode ? t('permissions:timerGate.activityCountsConsent') : t('welcome:consent.keys.d'),
    });
  }
  cards.push({
    tone: 'cc-green',
    icon: <ClockIcon />,
    title: t('welcome:consent.activity.t'),
    description: t('welcome:consent.activity.d'),
  });
  if (!taskMode || policy?.require_browser_urls === true) {
    cards.push({
      tone: 'cc-amber',
      icon: <GlobeIcon />,
      title: taskMode ? t('permissions:timerGate.browser') : t('welcome:consent.web.t'),
      description: taskMode
        ? t('permissions:timerGate.browser_tracking')
        : persona === 'personal'
          ? t('welcome:consent.web.d')
          : t('auth:login.browserSync'),
    });
  }

  return (
    <>
      <h1 className="login-title">{t('welcome:consent.title')}</h1>
      <p className="login-sub">
        {taskMode ? t('settings:workspaceTrackingNotice') : t('welcome:consent.subtitle')}
      </p>
      <div className="capture-grid">
        {cards.map((card) => (
          <div className={`capture-card ${card.tone}`} key={card.tone}>
            <span className="capture-ic">{card.icon}</span>
            <div>
              <div className="capture-t">{card.title}</div>
              <div className="capture-d">{card.description}</div>
            </div>
          </div>
        ))}
      </div>
      <div className="capture-who">
        <div className="capture-who-label">
          <EyeIcon width={13} height={13} /> {t('welcome:consent.whoLabel')}
        </div>
        <div className="capture-who-text">
          {persona === 'personal' ? t('welcome:consent.whoLocal') : t('welcome:consent.whoTeam')}
        </div>
      </div>
    </>
  );
}
