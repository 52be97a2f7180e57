import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { errorText } from '../../bridge/errorText';
import { UserIcon } from '../../components/icons';
import { FormDialog } from '../../components/FormDialog';
import type { InvoicesApi } from './invoicesApi';

type Props = { api: InvoicesApi; details: string | null; onClose: () => void; onSaved: () => void };

export function MyDetailsDialog({ api, details, onClose, onSaved }: Props) {
  const { t } = useTranslation('tasks');
  const [text, setText] = useState(details ?? '');
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState('');

  const submit = async () => {
    if (busy) return;
    setBusy(true);
    setError('');
    try {
      await api.saveMyDetails(details === null && text === '' ? null : text);
      onSaved();
    } catch (failure) {
      setError(errorText(failure, t('offline')));
      setBusy(false);
    }
  };

  return (
    <FormDialog
      icon={<UserIcon width={22} height={22} />}
      title={t('invoice.myDetails')}
      onClose={onClose}
      onSubmit={() => void submit()}
      error={error}
      busy={busy}
      submitLabel={t('save')}
    >
      <label className="vemto-field">
        <span className="vemto-field__lbl">{t('invoice.myDetailsLabel')}</span>
        <textarea
          className="input"
          rows={5}
          value={text}
          placeholder={t('invoice.myDetailsPlaceholder')}
          onChange={(e) => setText(e.target.value)}
        />
      </label>
    </FormDialog>
  );
}
