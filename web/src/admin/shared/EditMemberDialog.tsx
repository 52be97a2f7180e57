import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { type ShownFailure, failureMessage } from '../../bridge/failureMessage';
import { invokeCommand } from '../../bridge/invoke';
import type { RosterEntry } from '../../bridge/records';
import { useConfirm } from '../../components/confirm/useConfirm';
import { announce } from '../../components/LiveRegion';
import { FormField } from '../../components/FormDialog';
import { generateMemberPassword } from './memberPassword';
import { MemberDialogFrame, PasswordRow } from './MemberDialogFrame';
import { PencilIcon } from '../../components/icons';

type Props = { businessId: string; employee: RosterEntry; onClose: () => void; onDone: () => void };

export const MIN_PASSWORD = 8;

// What a save sends: only what changed; a new login replaces the other kind of login with "".
export function memberChanges(employee: RosterEntry, initialLogin: string, name: string, login: string, password: string) {
  const trimmedName = name.trim();
  const trimmedLogin = login.trim();
  const loginChanged = trimmedLogin !== initialLogin;
  const byEmail = trimmedLogin.includes('@');
  return {
    displayName: trimmedName === employee.display_name ? null : trimmedName,
    email: !loginChanged ? null : byEmail ? trimmedLogin : '',
    username: !loginChanged ? null : byEmail ? '' : trimmedLogin.toLowerCase(),
    password: password === '' ? null : password,
  };
}

export function EditMemberDialog({ businessId, employee, onClose, onDone }: Props) {
  const { t } = useTranslation('screens');
  const initialLogin = employee.email || employee.username || '';
  const [name, setName] = useState(employee.display_name);
  const [login, setLogin] = useState(initialLogin);
  const [password, setPassword] = useState('');
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | ShownFailure>('');
  const [confirmation, confirm] = useConfirm();
  const canEdit = employee.can_manage_account !== false;
  const canRemove = employee.can_remove_membership !== false;

  const save = async () => {
    if (busy || !canEdit) return;
    if (!name.trim() || !login.trim() || (password !== '' && password.length < MIN_PASSWORD)) {
      setError(t('admin.memberFormError'));
      return;
    }
    setBusy(true);
    setError('');
    try {
      await invokeCommand('admin_update_employee', {
        businessId,
        employeeId: employee.id,
        ...memberChanges(employee, initialLogin, name, login, password),
      });
      onDone();
    } catch (failure) {
      const taken = String(failure).includes('409');
      setError(taken ? t('admin.memberLoginTaken') : failureMessage(t, 'memberSave', failure));
    } finally {
      setBusy(false);
    }
  };

  const remove = async () => {
    if (busy) return;
    const confirmed = await confirm({
      title: t('common:confirm.removeMember.title', { name: employee.display_name }),
      sentence: t('common:confirm.removeMember.sentence'),
      action: t('common:confirm.removeMember.action'),
    });
    if (!confirmed) return;
    setBusy(true);
    setError('');
    try {
      await invokeCommand('admin_remove_employee', { businessId, employeeId: employee.id });
      announce(t('common:announce.memberRemoved', { name: employee.display_name }));
      onDone();
    } catch (failure) {
      setError(failureMessage(t, 'memberRemove', failure));
    } finally {
      setBusy(false);
    }
  };

  return (
    <MemberDialogFrame
      icon={<PencilIcon />}
      title={t('admin.memberEditTitle')}
      closeLabel={t('admin.cancel')}
      busy={busy}
      error={error}
      onClose={onClose}
      onSubmit={() => void save()}
      footer={
        <>
          {canRemove ? (
            <button
              type="button"
              className="vemto-btn vemto-btn--ghost vm-members__remove"
              disabled={busy}
              onClick={() => void remove()}
            >
              {t('admin.memberRemove')}
            </button>
          ) : null}
          <button type="button" className="vemto-btn vemto-btn--ghost" disabled={busy} onClick={onClose}>
            {t('admin.cancel')}
          </button>
          {canEdit ? (
            <button type="submit" className="vemto-btn vemto-btn--primary" disabled={busy}>
              {busy ? t('admin.memberSaving') : t('admin.memberSave')}
            </button>
          ) : null}
        </>
      }
    >
      {canEdit ? (
        <>
          <FormField label={t('admin.memberName')}>
            <input name="member_name" autoFocus value={name} onChange={(e) => setName(e.target.value)} />
          </FormField>
          <FormField label={t('admin.memberLogin')}>
            <input
              name="member_login"
              autoComplete="off"
              spellCheck={false}
              value={login}
              onChange={(e) => setLogin(e.target.value)}
            />
          </FormField>
          <PasswordRow
            label={t('admin.memberNewPassword')}
            value={password}
            placeholder={t('admin.memberPasswordKeep')}
            generateLabel={t('admin.generate')}
            onChange={setPassword}
            onGenerate={() => setPassword(generateMemberPassword())}
          />
          <p className="vm-members__hint">{t('admin.memberEditHint')}</p>
        </>
      ) : (
        <p className="vm-adminboard__name">{employee.display_name}</p>
      )}
      {confirmation}
    </MemberDialogFrame>
  );
}
