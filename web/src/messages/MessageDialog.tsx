import { useId, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { CLIENT_PLATFORM, clientLocale } from '../bridge/clientInfo';
import { invokeCommand } from '../bridge/invoke';
import { openExternalUrl } from '../bridge/opener';
import type { CloseResult } from './displayRecord';
import { MessageOverlay } from './MessageOverlay';
import { SurveyField } from './SurveyField';
import { type Answer, type Answers, type ServiceMessage, httpsOnly, isAnswered } from './types';
import { UserText } from '../components/UserText';

type Props = { message: ServiceMessage; version: string; onClose: (result: CloseResult) => void };

function paragraphs(body: string | null | undefined): string[] {
  return typeof body === 'string' && body ? body.split(/(?:\r?\n){2,}/) : [];
}

// One message of the service: an announcement, a link or a short survey. Every service text is
// shown as text, never as markup.
export function MessageDialog({ message, version, onClose }: Props) {
  const { t } = useTranslation();
  const [answers, setAnswers] = useState<Answers>({});
  const [error, setError] = useState('');
  const [sending, setSending] = useState(false);
  const [thanked, setThanked] = useState(false);
  const [imageFailed, setImageFailed] = useState(false);
  const titleId = useId();
  const survey = message.kind === 'survey';
  const questions = survey && Array.isArray(message.fields) ? message.fields : [];
  const image = httpsOnly(message.image);
  const ctaUrl = httpsOnly(message.cta_url);
  const ctaLabel = typeof message.cta_label === 'string' && message.cta_label ? message.cta_label : null;

  if (thanked) {
    return (
      <MessageOverlay titleId={titleId} onClose={() => onClose('submitted')}>
        <h2 className="msg-title" id={titleId}>{t('messages.thanks')}</h2>
        <div className="msg-actions">
          <button type="button" className="vemto-btn vemto-btn--primary" onClick={() => onClose('submitted')}>
            {t('messages.close')}
          </button>
        </div>
      </MessageOverlay>
    );
  }

  const submit = async () => {
    if (questions.some((q) => q.required && !isAnswered(answers[q.id]))) {
      setError(t('messages.required'));
      return;
    }
    setSending(true);
    setError('');
    const given = Object.fromEntries(Object.entries(answers).filter(([, a]) => isAnswered(a)));
    try {
      await invokeCommand('message_respond', {
        id: message.id,
        answers: given,
        platform: CLIENT_PLATFORM,
        version,
        locale: clientLocale(),
      });
      setThanked(true);
    } catch {
      setError(t('messages.error'));
    } finally {
      setSending(false);
    }
  };

  const follow = async (url: string) => {
    await openExternalUrl(url).catch(() => undefined);
    onClose('cta');
  };

  return (
    <MessageOverlay titleId={titleId} onClose={() => onClose('dismissed')}>
      {image && !imageFailed ? <img className="msg-image" src={image} alt="" onError={() => setImageFailed(true)} /> : null}
      <h2 className="msg-title" id={titleId}>
        <UserText lines={3}>{message.title}</UserText>
      </h2>
      {paragraphs(message.body).map((p, i) => (
        <p key={i} className="msg-body">
          <UserText>{p}</UserText>
        </p>
      ))}
      {questions.length ? (
        <div className="msg-list">
          {questions.map((q) => (
            <div key={q.id} className="msg-field">
              <span className="msg-label">
                <UserText>{q.label}</UserText>
                {q.required ? <span className="msg-req"> *</span> : null}
              </span>
              <SurveyField
                question={q}
                value={answers[q.id]}
                onChange={(a: Answer) => setAnswers((was) => ({ ...was, [q.id]: a }))}
              />
            </div>
          ))}
        </div>
      ) : null}
      {error ? (
        <p className="msg-error" role="alert">
          {error}
        </p>
      ) : null}
      <div className="msg-actions">
        <button type="button" className="vemto-btn vemto-btn--ghost" onClick={() => onClose('later')}>
          {t('messages.later')}
        </button>
        {survey ? (
          <button type="button" className="vemto-btn vemto-btn--primary" disabled={sending} onClick={() => void submit()}>
            {sending ? t('messages.sending') : t('messages.submit')}
          </button>
        ) : ctaUrl && ctaLabel ? (
          <button type="button" className="vemto-btn vemto-btn--primary" onClick={() => void follow(ctaUrl)}>
            {ctaLabel}
          </button>
        ) : (
          <button type="button" className="vemto-btn vemto-btn--primary" onClick={() => onClose('dismissed')}>
            {t('messages.gotIt')}
          </button>
        )}
      </div>
    </MessageOverlay>
  );
}
