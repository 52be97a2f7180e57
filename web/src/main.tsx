import '@fontsource-variable/manrope';
import './styles/index.css';
import './i18n';
import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { loadWebAnalytics } from './analytics/webAnalytics';
import { initErrorReporting } from './bridge/errorReporting';
import { AppRoot } from './root/AppRoot';

// Reports stay closed until the root has a signed-in workspace session that allows telemetry.
initErrorReporting(import.meta.env.VITE_ERROR_DSN);
loadWebAnalytics(import.meta.env.VITE_ANALYTICS_ID, document, import.meta.env.VITE_ANALYTICS_TAG_URL);

createRoot(document.getElementById('root')!).render(
  <StrictMode>
    <AppRoot />
  </StrictMode>,
);
