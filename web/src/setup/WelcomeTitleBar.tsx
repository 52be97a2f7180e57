import { useTranslation } from 'react-i18next';
import { startWindowDrag } from '../bridge/window';
import { WindowControls } from '../components/WindowControls';

// The draggable bar over every setup screen.
export function WelcomeTitleBar() {
  const { t } = useTranslation();
  return (
    <div className="welcome-titlebar" onMouseDown={startWindowDrag}>
      <WindowControls side="start" />
      <span className="welcome-titlebar-title">{t('appName')}</span>
      <WindowControls side="end" />
    </div>
  );
}
