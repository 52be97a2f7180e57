import './root/askFirst';
import '@fontsource-variable/manrope';
import './styles/index.css';
import { i18nReady } from './i18n';
import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { initErrorReporting } from './bridge/errorReporting';
import { AppRoot } from './root/AppRoot';
import { ErrorBoundary } from './root/ErrorBoundary';

// Reports stay closed until the root has a signed-in workspace session that allows telemetry;
// the web-analytics frame waits for the same gate.
initErrorReporting(import.meta.env.VITE_ERROR_DSN);

// The first render shows the language in use, whose table may still be on its way.
void i18nReady.then(() =>
  createRoot(document.getElementById('root')!).render(
    <StrictMode>
      <ErrorBoundary>
        <AppRoot />
      </ErrorBoundary>
    </StrictMode>,
  ),
);
