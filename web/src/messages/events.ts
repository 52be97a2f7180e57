import { CLIENT_PLATFORM, clientLocale, trackEvent } from '../bridge/clientInfo';
import { invokeCommand } from '../bridge/invoke';

// Tells product analytics and the message service what the user did with a popup; fire and forget.
export function sendMessageEvent(id: string, event: string, version: string): void {
  trackEvent(`message_${event}`);
  invokeCommand('message_event', { id, event, platform: CLIENT_PLATFORM, version, locale: clientLocale() }).catch(
    () => undefined,
  );
}
