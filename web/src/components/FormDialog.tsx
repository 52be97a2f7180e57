import type { ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import type { ShownFailure } from '../bridge/failureMessage';
import { DialogFrame } from './DialogFrame';

type Props = {
  icon: ReactNode;
  title: ReactNode;
  onClose: () => void;
  onSubmit: () => void;
  error?: string | ShownFailure;
  busy?: boolean;
  submitLabel: ReactNode;
  submitDisabled?: boolean;
  footerExtra?: ReactNode;
  children?: ReactNode;
};

// A modal form with Cancel and a submit button; the caller keeps the busy flag, the error and the values.
export function FormDialog(props: Props) {
  const { t } = useTranslation();
  const { icon, title, onClose, onSubmit, error, busy = false, submitLabel, submitDisabled = false } = props;
  return (
    <DialogFrame
      icon={icon}
      title={title}
      closeLabel={t('tasks:cancel')}
      busy={busy}
      error={error}
      onClose={onClose}
      onSubmit={onSubmit}
      footer={
        <>
          {props.footerExtra}
          <button type="button" className="vemto-btn vemto-btn--ghost" disabled={busy} onClick={onClose}>
            {t('tasks:cancel')}
          </button>
          <button type="submit" className="vemto-btn vemto-btn--primary" disabled={busy || submitDisabled}>
            {busy ? t('tasks:saving') : submitLabel}
          </button>
        </>
      }
    >
      {props.children}
    </DialogFrame>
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
