import '@fontsource-variable/manrope';
import './styles/index.css';
import './i18n';
import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { loadWebAnalytics } from './analytics/webAnalytics';
import { AppRoot } from './root/AppRoot';

loadWebAnalytics(import.meta.env.VITE_ANALYTICS_ID, document, import.meta.env.VITE_ANALYTICS_TAG_URL);

createRoot(document.getElementById('root')!).render(
  <StrictMode>
    <AppRoot />
  </StrictMode>,
);
