import { type ReactNode, useEffect } from 'react';
import { useTranslation } from 'react-i18next';

// A modal card over the dimmed window; the corner button and Escape close it.
export function MessageOverlay({ onClose, children }: { onClose: () => void; children: ReactNode }) {
  const { t } = useTranslation();
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (e.key === 'Escape') onClose();
    };
    document.addEventListener('keydown', onKey);
    return () => document.removeEventListener('keydown', onKey);
  }, [onClose]);
  return (
    <div className="msg-overlay">
      <div className="msg-card" role="dialog" aria-modal="true">
        <button type="button" className="msg-x" aria-label={t('messages.close')} onClick={onClose}>
          ×
        </button>
        {children}
      </div>
    </div>
  );
}
