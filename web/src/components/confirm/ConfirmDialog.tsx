import { useId } from 'react';
import { createPortal } from 'react-dom';
import { useTranslation } from 'react-i18next';
import { AlertIcon, InfoIcon } from '../icons';
import { useModal } from '../useModal';
import { useOverlayDismiss } from '../useOverlayDismiss';

export type ConfirmRequest = {
  title: string;
  // The consequence of going on, in a sentence.
  sentence: string;
  // The button that goes on, named by what it does ("Delete").
  action: string;
  // "primary" for a step that deletes nothing (submitting): the usual button, not the red one.
  tone?: 'danger' | 'primary';
};

type Props = ConfirmRequest & { onAnswer: (confirmed: boolean) => void };

// The question before a destructive step. Cancel has the focus, Escape and the overlay cancel. It
// lives on the body so that it stands above a dialog that asks it; it has no form of its own, so
// that no Enter or submit reaches the asking dialog's form through the React tree.
export function ConfirmDialog({ title, sentence, action, tone = 'danger', onAnswer }: Props) {
  const { t } = useTranslation();
  const cancel = () => onAnswer(false);
  const dialog = useModal<HTMLDivElement>({ onCancel: cancel });
  const overlay = useOverlayDismiss(cancel);
  const titleId = useId();
  const sentenceId = useId();
  return createPortal(
    <div className="vm-modal-overlay" {...overlay}>
      <div
        ref={dialog}
        className="vemto-dlg vm-confirm"
        role="dialog"
        aria-modal="true"
        aria-labelledby={titleId}
        aria-describedby={sentenceId}
      >
        <div className="vemto-dlg__head">
          <span className={tone === 'danger' ? 'vemto-dlg__icon vm-confirm__icon' : 'vemto-dlg__icon'}>
            {tone === 'danger' ? <AlertIcon /> : <InfoIcon />}
          </span>
          <h2 id={titleId} className="vemto-dlg__title" tabIndex={-1}>
            {title}
          </h2>
        </div>
        <div className="vemto-dlg__body">
          <p id={sentenceId} className="vm-confirm__sentence">
            {sentence}
          </p>
        </div>
        <div className="vemto-dlg__foot">
          <button type="button" className="vemto-btn vemto-btn--ghost" data-autofocus onClick={cancel}>
            {t('common:confirm.cancel')}
          </button>
          <button type="button" className={`vemto-btn vemto-btn--${tone}`} onClick={() => onAnswer(true)}>
            {action}
          </button>
        </div>
      </div>
    </div>,
    document.body,
  );
}
