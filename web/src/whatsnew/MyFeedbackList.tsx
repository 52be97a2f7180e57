import { useEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { invokeCommand } from '../bridge/invoke';
import { clientLocale } from '../bridge/clientInfo';
import { UserText } from '../components/UserText';

export type FeedbackEntry = {
  id: string;
  kind: string;
  message: string;
  created_at: string;
  unread?: boolean;
  reply?: string | null;
  replied_at?: string | null;
};

// The local date and time (24-hour clock, as on every screen but Screenshots) with a short
// month, or the text as received when it does not parse.
export function formatFeedbackTime(text: string | null | undefined, locale: string): string {
  if (!text) return '';
  const when = new Date(text);
  if (Number.isNaN(when.getTime())) return text;
  return when.toLocaleString(locale, { month: 'short', day: 'numeric', hour: '2-digit', minute: '2-digit', hourCycle: 'h23' });
}

// The user's earlier feedback with the replies; opening it marks the replies as seen.
export function MyFeedbackList({ onRepliesSeen }: { onRepliesSeen: () => void }) {
  const repliesSeen = useRef(onRepliesSeen);
  repliesSeen.current = onRepliesSeen;
  const { t } = useTranslation();
  const [entries, setEntries] = useState<FeedbackEntry[]>([]);

  useEffect(() => {
    let current = true;
    invokeCommand('feedback_mine')
      .then((answer) => {
        if (!current) return;
        const list = Array.isArray(answer?.feedback) ? (answer.feedback as FeedbackEntry[]) : [];
        setEntries(list);
        if (list.some((e) => e.unread === true)) {
          invokeCommand('feedback_seen').catch(() => undefined);
          repliesSeen.current();
        }
      })
      .catch(() => undefined);
    return () => {
      current = false;
    };
    // Loaded once per visit of the screen.
  }, []);

  if (entries.length === 0) return null;
  const locale = clientLocale();
  return (
    <section className="vemto-card vm-whatsnew__card">
      <h2 className="vm-whatsnew__version">{t('feedback.mine.title')}</h2>
      <p className="muted">{t('feedback.mine.sub')}</p>
      {entries.map((e) => (
        <article key={e.id} className={e.unread ? 'vm-myfb vm-myfb--new' : 'vm-myfb'}>
          <div className="vm-myfb__head">
            <span className="vm-myfb__kind">{t(`feedback.kinds.${e.kind}`, { defaultValue: e.kind })}</span>
            <span className="vm-myfb__time">{formatFeedbackTime(e.created_at, locale)}</span>
            {e.unread ? <span className="vm-myfb__new">{t('feedback.mine.new')}</span> : null}
          </div>
          <p className="vm-myfb__msg">
            <UserText>{e.message}</UserText>
          </p>
          {e.reply ? (
            <div className="vm-myfb__reply">
              <h4>
                {t('feedback.mine.from')} · {formatFeedbackTime(e.replied_at, locale)}
              </h4>
              <p>
                <UserText>{e.reply}</UserText>
              </p>
            </div>
          ) : (
            <p className="vm-myfb__msg">{t('feedback.mine.pending')}</p>
          )}
        </article>
      ))}
    </section>
  );
}
