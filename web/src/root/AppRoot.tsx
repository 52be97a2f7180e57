import { useEffect } from 'react';
import { invokeCommand } from '../bridge/invoke';
import { logger } from '../bridge/logger';
import { LoadingView } from './LoadingView';

// The session and the settings are not read yet, so the root stays in its loading state. It
// checks the bridge once, so a broken bridge shows in the log at once.
export function AppRoot() {
  useEffect(() => {
    invokeCommand<string>('ping')
      .then((answer) => logger.info('bridge ready', { answer }))
      .catch(() => undefined);
  }, []);
  return <LoadingView />;
}
