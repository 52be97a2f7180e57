import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { CLIENT_PLATFORM, clientLocale, trackEvent } from '../bridge/clientInfo';
import { invokeCommand } from '../bridge/invoke';
import { useRemembered } from '../bridge/pageMemory';
import { SegmentedControl } from '../components/SegmentedControl';

const KINDS = ['bug', 'idea', 'question', 'other'] as const;

type Draft = { kind: string; message: string; contact: string; sent: boolean };

const isDraft = (v: unknown): v is Draft => {
  const d = v as Draft | null;
  return (
    typeof d?.kind === 'string' &&
    typeof d.message === 'string' &&
    typeof d.contact === 'string' &&
    typeof d.sent === 'boolean'
  );
};

// The form that sends feedback to the makers; it keeps its contents after a failure, and while
// the screen stays open, across a page built again after the closed window let it go.
export function FeedbackForm({ version, email }: { version: string; email: string }) {
  const { t } = useTranslation();
  const [draft, setDraft] = useRemembered<Draft>(
    'feedback-draft',
    () => ({ kind: 'idea', message: '', contact: email, sent: false }),
    isDraft,
  );
  const { kind, message, contact, sent } = draft;
  const change = (part: Partial<Draft>) => setDraft((d) => ({ ...d, ...part }));
  const [sending, setSending] = useState(false);
  const [error, setError] = useState('');

  const send = async () => {
    const trimmed = message.trim();
    if (!trimmed) {
      setError(t('feedback.required'));
      return;
    }
    setSending(true);
    setError('');
    try {
      await invokeCommand('feedback_submit', {
        kind,
        message: trimmed,
        email: contact.trim(),
        platform: CLIENT_PLATFORM,
        version,
        locale: clientLocale(),
      });
      trackEvent('feedback_sent');
      change({ sent: true, message: '' });
    } catch {
      setError(t('feedback.error'));
    } finally {
      setSending(false);
    }
  };

  if (sent) {
    return (
      <div className="vm-whatsnew__thanks" role="status">
        <p>{t('feedback.thanks')}</p>
        <button type="button" className="vemto-btn vemto-btn--sm vemto-btn--secondary" onClick={() => change({ sent: false })}>
          {t('feedback.again')}
        </button>
      </div>
    );
  }
  return (
    <form
      className="vm-feedback"
      onSubmit={(e) => {
        e.preventDefault();
        if (!sending) void send();
      }}
    >
      <div className="vemto-field">
        <span className="vemto-field__lbl">{t('feedback.kind')}</span>
        <SegmentedControl
          options={KINDS}
          value={kind}
          onChange={(k) => change({ kind: k })}
          labels={Object.fromEntries(KINDS.map((k) => [k, t(`feedback.kinds.${k}`)]))}
        />
      </div>
      <label className="vemto-field">
        <span className="vemto-field__lbl">{t('feedback.message')}</span>
        <textarea
          rows={5}
          maxLength={4000}
          value={message}
          placeholder={t('feedback.placeholder')}
          onChange={(e) => change({ message: e.target.value })}
        />
      </label>
      <label className="vemto-field">
        <span className="vemto-field__lbl">{t('feedback.contact')}</span>
        <span className="vemto-input">
          <input
            type="email"
            maxLength={200}
            value={contact}
            placeholder={t('feedback.contactPlaceholder')}
            onChange={(e) => change({ contact: e.target.value })}
          />
        </span>
      </label>
      {error ? (
        <div className="auth-err" role="alert">
          {error}
        </div>
      ) : null}
      <div>
        <button type="submit" className="vemto-btn vemto-btn--primary" disabled={sending}>
          {sending ? t('feedback.sending') : t('feedback.send')}
        </button>
      </div>
    </form>
  );
}
