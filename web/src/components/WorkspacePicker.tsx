import { type FormEvent, useState } from 'react';
import { useTranslation } from 'react-i18next';
import type { Workspace } from '../bridge/records';
import { shownText } from '../format/isolate';

type Props = {
  workspaces: readonly Workspace[];
  current: string | null | undefined;
  onSelect: (id: string) => Promise<unknown>;
  compact?: boolean;
  locked?: boolean;
};

// Chooses the capture workspace: in full on the chooser, compact in the sidebar.
export function WorkspacePicker({ workspaces, current, onSelect, compact = false, locked = false }: Props) {
  const { t } = useTranslation('auth');
  const [chosen, setChosen] = useState(current ?? '');
  const [error, setError] = useState('');
  const [busy, setBusy] = useState(false);
  const differs = chosen !== (current ?? '');
  const chosenWorkspace = workspaces.find((w) => w.id === chosen);
  const shownName = chosenWorkspace ? shownText(chosenWorkspace.name) : t('workspace.placeholder');

  const submit = async (e: FormEvent) => {
    e.preventDefault();
    if (!chosen || !differs || busy || locked) return;
    setBusy(true);
    setError('');
    try {
      await onSelect(chosen);
    } catch {
      setError(t('workspace.error'));
    } finally {
      setBusy(false);
    }
  };

  return (
    <form className={compact ? 'account-workspace' : 'auth-form'} onSubmit={submit}>
      <label className="vemto-field">
        <span className="vemto-field__lbl">{t('workspace.label')}</span>
        <span className={compact ? 'vemto-input vemto-input--cut' : 'vemto-input'}>
          <select
            name="workspace"
            required
            disabled={busy || locked}
            value={chosen}
            onChange={(e) => setChosen(e.target.value)}
          >
            <option value="" disabled>
              {t('workspace.placeholder')}
            </option>
            {workspaces.map((w) => (
              <option key={w.id} value={w.id}>
                {shownText(w.name)}
              </option>
            ))}
          </select>
          {compact ? (
            // The web view draws a select's text without an ellipsis: the choice is drawn over it.
            <span className="vemto-input__shown" aria-hidden="true">
              {shownName}
            </span>
          ) : null}
        </span>
      </label>
      {error ? (
        <div className="auth-err" role="alert">
          {error}
        </div>
      ) : null}
      {locked ? <p className="muted">{t('workspace.stopToSwitch')}</p> : null}
      {!compact || differs ? (
        <button type="submit" className={compact ? 'account-link' : 'auth-btn'} disabled={busy || locked}>
          {t('workspace.confirm')}
        </button>
      ) : null}
    </form>
  );
}
