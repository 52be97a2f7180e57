import { useCallback, useEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { CLIENT_PLATFORM, clientLocale } from '../bridge/clientInfo';
import { invokeCommand } from '../bridge/invoke';
import { useProcessEvent } from '../bridge/useProcessEvent';
import {
  type CloseResult,
  FETCH_SPACING_MS,
  SHOWN_SPACING_MS,
  WHATS_NEW_SEEN_KEY,
  closedEntry,
  isEligible,
  readRecord,
  readStored,
  writeRecord,
  writeStored,
} from './displayRecord';
import { sendMessageEvent } from './events';
import { MessageDialog } from './MessageDialog';
import type { ServiceMessage } from './types';
import { WhatsNewPopup } from './WhatsNewPopup';

type Popup =
  | { kind: 'whatsnew'; version: string; items: readonly string[] }
  | { kind: 'message'; user: string; message: ServiceMessage };

type Props = { user: string | null; version: string };

// At most one popup over the shell: the release notes once after an update, or one message of
// the service, never more often than the display record allows.
export default function MessageHost({ user, version }: Props) {
  const { i18n } = useTranslation();
  const language = i18n.resolvedLanguage || i18n.language || 'en';
  const [popup, setPopup] = useState<Popup | null>(null);
  const showing = useRef(false);
  const inFlight = useRef(false);
  const lastFetch = useRef(0);
  const latest = useRef({ user, version, language });
  latest.current = { user, version, language };

  const show = useCallback((next: Popup | null) => {
    showing.current = next !== null;
    setPopup(next);
  }, []);

  const check = useCallback(async () => {
    const { user: who, version: running, language: lang } = latest.current;
    if (showing.current || inFlight.current || !running) return;
    inFlight.current = true;
    try {
      const seen = readStored(WHATS_NEW_SEEN_KEY);
      if (seen !== running) {
        writeStored(WHATS_NEW_SEEN_KEY, running);
        // The notes load only when a new version is seen, not with every first screen.
        const items = seen === null ? null : (await import('../i18n/releaseNotes')).releaseNotesFor(running, lang);
        if (items?.length) {
          show({ kind: 'whatsnew', version: running, items });
          sendMessageEvent(`whatsnew-${running}`, 'shown', running);
          return;
        }
      }
      if (!who) return;
      const record = readRecord(who);
      const now = Date.now();
      if (record.lastShownAt !== undefined && now - record.lastShownAt < SHOWN_SPACING_MS) return;
      if (now - lastFetch.current < FETCH_SPACING_MS) return;
      lastFetch.current = now;
      const answer = await invokeCommand('messages_fetch', {
        platform: CLIENT_PLATFORM,
        version: running,
        locale: clientLocale(),
      });
      if (latest.current.user !== who || showing.current) return;
      const list = Array.isArray(answer?.messages) ? (answer.messages as ServiceMessage[]) : [];
      const fresh = readRecord(who);
      const shownAt = Date.now();
      const next = list.find((m) => m && typeof m.id === 'string' && isEligible(fresh.msgs[m.id], shownAt));
      if (!next) return;
      writeRecord(who, { ...fresh, lastShownAt: shownAt });
      show({ kind: 'message', user: who, message: next });
      sendMessageEvent(next.id, 'shown', running);
    } catch {
      // a failed check ends silently; the spacing counts from this attempt
    } finally {
      inFlight.current = false;
    }
  }, [show]);

  // A message of an earlier identity goes away unrecorded when the identity changes.
  useEffect(() => {
    setPopup((shown) => {
      if (shown?.kind !== 'message' || shown.user === user) return shown;
      showing.current = false;
      return null;
    });
    void check();
  }, [user, version, language, check]);

  useProcessEvent('app-focused', () => void check());
  useEffect(() => {
    const onFocus = () => void check();
    const onVisibility = () => {
      if (document.visibilityState === 'visible') void check();
    };
    window.addEventListener('focus', onFocus);
    document.addEventListener('visibilitychange', onVisibility);
    return () => {
      window.removeEventListener('focus', onFocus);
      document.removeEventListener('visibilitychange', onVisibility);
    };
  }, [check]);

  const closeWhatsNew = useCallback(() => {
    if (popup?.kind === 'whatsnew') sendMessageEvent(`whatsnew-${popup.version}`, 'dismissed', popup.version);
    show(null);
  }, [popup, show]);

  const closeMessage = useCallback(
    (result: CloseResult) => {
      if (popup?.kind !== 'message') return;
      const { user: who, message } = popup;
      const record = readRecord(who);
      const entry = closedEntry(record.msgs[message.id] ?? {}, result, message.repeat_days, Date.now());
      writeRecord(who, { ...record, msgs: { ...record.msgs, [message.id]: entry } });
      sendMessageEvent(message.id, result, latest.current.version);
      show(null);
    },
    [popup, show],
  );

  if (!popup) return null;
  if (popup.kind === 'whatsnew') return <WhatsNewPopup version={popup.version} items={popup.items} onClose={closeWhatsNew} />;
  return <MessageDialog key={popup.message.id} message={popup.message} version={version} onClose={closeMessage} />;
}
