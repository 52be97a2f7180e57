import { useId } from 'react';
import { useTranslation } from 'react-i18next';
import { MessageOverlay } from './MessageOverlay';

type Props = { version: string; items: readonly string[]; onClose: () => void };

export function WhatsNewPopup({ version, items, onClose }: Props) {
  const { t } = useTranslation();
  const titleId = useId();
  return (
    <MessageOverlay titleId={titleId} onClose={onClose}>
      <h2 className="msg-title" id={titleId}>{t('messages.whatsNewTitle', { version })}</h2>
      <ul className="msg-body vm-whatsnew__items">
        {items.map((item) => (
          <li key={item}>{item}</li>
        ))}
      </ul>
      <div className="msg-actions">
        <button type="button" className="vemto-btn vemto-btn--primary" onClick={onClose}>
          {t('messages.gotIt')}
        </button>
      </div>
    </MessageOverlay>
  );
}
