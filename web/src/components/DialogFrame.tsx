import { type FormEvent, type ReactNode, useId } from 'react';
import type { ShownFailure } from '../bridge/failureMessage';
import { FailureNotice } from './FailureNotice';
import { CloseIcon } from './icons';
import { useModal } from './useModal';
import { useOverlayDismiss } from './useOverlayDismiss';

type Props = {
  icon: ReactNode;
  title: ReactNode;
  closeLabel: string;
  busy: boolean;
  error?: string | ShownFailure;
  onClose: () => void;
  onSubmit?: () => void;
  footer: ReactNode;
  children?: ReactNode;
};

// The frame of the form dialogs: a click on the overlay (pressed there too) or Escape closes unless busy, the head's
// close button always closes, Enter in a field submits without reloading the page.
export function DialogFrame(p: Props) {
  const dialog = useModal<HTMLDivElement>({ onCancel: p.onClose, busy: p.busy });
  const overlay = useOverlayDismiss(() => !p.busy && p.onClose());
  const titleId = useId();
  const submit = (e: FormEvent) => {
    e.preventDefault();
    p.onSubmit?.();
  };
  return (
    <div className="vm-modal-overlay" {...overlay}>
      <div ref={dialog} className="vemto-dlg" role="dialog" aria-modal="true" aria-labelledby={titleId}>
        <form onSubmit={submit}>
          <div className="vemto-dlg__head">
            <span className="vemto-dlg__icon">{p.icon}</span>
            <h2 id={titleId} className="vemto-dlg__title" tabIndex={-1}>
              {p.title}
            </h2>
            <button type="button" className="vemto-dlg__close" aria-label={p.closeLabel} onClick={p.onClose}>
              <CloseIcon width={18} height={18} />
            </button>
          </div>
          <div className="vemto-dlg__body">
            {p.error ? <FailureNotice failure={p.error} /> : null}
            {p.children}
          </div>
          <div className="vemto-dlg__foot">{p.footer}</div>
        </form>
      </div>
    </div>
  );
}
