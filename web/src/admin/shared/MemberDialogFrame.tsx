import type { FormEvent, ReactNode } from 'react';
import { CloseIcon } from '../../components/icons';

type Props = {
  icon: ReactNode;
  title: ReactNode;
  closeLabel: string;
  busy: boolean;
  error: string;
  onClose: () => void;
  onSubmit?: () => void;
  footer: ReactNode;
  children?: ReactNode;
};

// The modal of the member dialogs: a click on the overlay closes unless busy, the head's close
// button always closes, Enter in a field submits without reloading the page.
export function MemberDialogFrame(p: Props) {
  const submit = (e: FormEvent) => {
    e.preventDefault();
    p.onSubmit?.();
  };
  return (
    <div className="vm-modal-overlay" onClick={() => !p.busy && p.onClose()}>
      <div className="vemto-dlg" role="dialog" aria-modal="true" onClick={(e) => e.stopPropagation()}>
        <form onSubmit={submit}>
          <div className="vemto-dlg__head">
            <span className="vemto-dlg__icon">{p.icon}</span>
            <h2 className="vemto-dlg__title">{p.title}</h2>
            <button type="button" className="vemto-dlg__close" aria-label={p.closeLabel} onClick={p.onClose}>
              <CloseIcon width={18} height={18} />
            </button>
          </div>
          <div className="vemto-dlg__body">
            {p.error ? (
              <div className="auth-err" role="alert">
                {p.error}
              </div>
            ) : null}
            {p.children}
          </div>
          <div className="vemto-dlg__foot">{p.footer}</div>
        </form>
      </div>
    </div>
  );
}

// The password field with its "Generate" button beside it.
export function PasswordRow(p: {
  label: string;
  value: string;
  placeholder?: string;
  generateLabel: string;
  onChange: (value: string) => void;
  onGenerate: () => void;
}) {
  return (
    <div className="vemto-dlg__pw">
      <label className="vemto-field">
        <span className="vemto-field__lbl">{p.label}</span>
        <span className="vemto-input">
          <input
            type="text"
            name="member_password"
            autoComplete="off"
            spellCheck={false}
            value={p.value}
            placeholder={p.placeholder}
            onChange={(e) => p.onChange(e.target.value)}
          />
        </span>
      </label>
      <button type="button" className="vemto-dlg__gen" title={p.generateLabel} onClick={p.onGenerate}>
        {p.generateLabel}
      </button>
    </div>
  );
}
