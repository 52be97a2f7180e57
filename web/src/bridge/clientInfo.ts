import { currentLanguage } from '../i18n';
import { invokeCommand } from './invoke';

// What feedback and message calls say about this client.
export const CLIENT_PLATFORM = 'linux';

export function clientLocale(): string {
  return currentLanguage() || 'en';
}

// Product analytics of the interface; failures do not matter to the user.
export function trackEvent(name: string): void {
  invokeCommand('track_event', { name }).catch(() => undefined);
}
