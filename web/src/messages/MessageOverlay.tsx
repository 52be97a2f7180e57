import type { ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { useModal } from '../components/useModal';

// A modal card over the dimmed window; the corner button and Escape close it.
// `titleId` names the card by its heading.
export function MessageOverlay({ titleId, onClose, children }: { titleId: string; onClose: () => void; children: ReactNode }) {
  const { t } = useTranslation();
  const dialog = useModal<HTMLDivElement>({ onCancel: onClose });
  return (
    <div className="msg-overlay">
      <div ref={dialog} className="msg-card" role="dialog" aria-modal="true" aria-labelledby={titleId}>
        <button type="button" className="msg-x" aria-label={t('messages.close')} onClick={onClose}>
          ×
        </button>
        {children}
      </div>
    </div>
  );
}
