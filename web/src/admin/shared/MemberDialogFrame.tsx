import { DialogFrame } from '../../components/DialogFrame';

// The member dialogs share the form dialogs' frame, with a footer of their own.
export const MemberDialogFrame = DialogFrame;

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
