import type { FormEvent, ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { CloseIcon } from './icons';

type Props = {
  icon: ReactNode;
  title: ReactNode;
  onClose: () => void;
  onSubmit: () => void;
  error?: string;
  busy?: boolean;
  submitLabel: ReactNode;
  submitDisabled?: boolean;
  footerExtra?: ReactNode;
  children?: ReactNode;
};

// A modal form; the caller keeps the busy flag, the error and the values.
export function FormDialog(props: Props) {
  const { t } = useTranslation();
  const { icon, title, onClose, onSubmit, error, busy = false, submitLabel, submitDisabled = false } = props;
  const submit = (e: FormEvent) => {
    e.preventDefault();
    onSubmit();
  };
  return (
    <div className="vm-modal-overlay" onClick={() => !busy && onClose()}>
      <div className="vemto-dlg" role="dialog" aria-modal="true" onClick={(e) => e.stopPropagation()}>
        <form onSubmit={submit}>
          <div className="vemto-dlg__head">
            <span className="vemto-dlg__icon">{icon}</span>
            <h2 className="vemto-dlg__title">{title}</h2>
            <button type="button" className="vemto-dlg__close" aria-label={t('tasks:cancel')} onClick={onClose}>
              <CloseIcon width={18} height={18} />
            </button>
          </div>
          <div className="vemto-dlg__body">
            {error ? (
              <div className="auth-err" role="alert">
                {error}
              </div>
            ) : null}
            {props.children}
          </div>
          <div className="vemto-dlg__foot">
            {props.footerExtra}
            <button type="button" className="vemto-btn vemto-btn--ghost" disabled={busy} onClick={onClose}>
              {t('tasks:cancel')}
            </button>
            <button type="submit" className="vemto-btn vemto-btn--primary" disabled={busy || submitDisabled}>
              {busy ? t('tasks:saving') : submitLabel}
            </button>
          </div>
        </form>
      </div>
    </div>
  );
}

// A caption and a framed input area; a click on the caption focuses the control.
export function FormField({ label, children }: { label: ReactNode; children: ReactNode }) {
  return (
    <label className="vemto-field">
      <span className="vemto-field__lbl">{label}</span>
      <span className="vemto-input">{children}</span>
    </label>
  );
}
