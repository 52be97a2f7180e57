import { useEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { type ShownFailure, failureMessage } from '../../bridge/failureMessage';
import { invokeCommand } from '../../bridge/invoke';
import { CheckIcon, CopyIcon, UserPlusIcon } from '../../components/icons';
import { FormField } from '../../components/FormDialog';
import { MIN_PASSWORD } from '../shared/EditMemberDialog';
import { generateMemberPassword } from '../shared/memberPassword';
import { MemberDialogFrame, PasswordRow } from '../shared/MemberDialogFrame';

// A sample user name for the login field, the same in every language.
const SAMPLE_LOGIN = 'jane_doe';

const COPIED_MS = 1600;

type Props = { businessId: string; onClose: (created: boolean) => void };

// Creates an account with a temporary password and shows the credentials to hand over.
export function AddMemberDialog({ businessId, onClose }: Props) {
  const { t } = useTranslation('screens');
  const [name, setName] = useState('');
  const [login, setLogin] = useState('');
  const [password, setPassword] = useState(generateMemberPassword);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | ShownFailure>('');
  const [created, setCreated] = useState<{ login: string; password: string } | null>(null);
  const [copied, setCopied] = useState(false);
  const copiedTimer = useRef<ReturnType<typeof setTimeout>>(undefined);
  useEffect(() => () => clearTimeout(copiedTimer.current), []);

  const close = () => onClose(created !== null);

  const create = async () => {
    if (busy) return;
    const trimmedName = name.trim();
    const trimmedLogin = login.trim();
    if (!trimmedName || !trimmedLogin || password.length < MIN_PASSWORD) {
      setError(t('admin.memberFormError'));
      return;
    }
    setBusy(true);
    setError('');
    const byEmail = trimmedLogin.includes('@');
    try {
      await invokeCommand('admin_create_employee', {
        businessId,
        displayName: trimmedName,
        email: byEmail ? trimmedLogin : null,
        username: byEmail ? null : trimmedLogin,
        password,
      });
      setCreated({ login: trimmedLogin, password });
    } catch (failure) {
      const taken = String(failure).includes('409');
      setError(taken ? t('admin.memberLoginTaken') : failureMessage(t, 'memberSave', failure));
    } finally {
      setBusy(false);
    }
  };

  const copy = async () => {
    if (!created) return;
    try {
      await navigator.clipboard.writeText(`${created.login} / ${created.password}`);
      setCopied(true);
      clearTimeout(copiedTimer.current);
      copiedTimer.current = setTimeout(() => setCopied(false), COPIED_MS);
    } catch {
      // Nothing to tell: the credentials stay on screen to copy by hand.
    }
  };

  if (created) {
    return (
      <MemberDialogFrame
        icon={<CheckIcon />}
        title={t('admin.memberCreated')}
        closeLabel={t('admin.done')}
        busy={false}
        error=""
        onClose={close}
        footer={
          <>
            <button
              type="button"
              className="vemto-btn vemto-btn--ghost"
              data-copied={copied || undefined}
              onClick={() => void copy()}
            >
              <CopyIcon width={16} height={16} /> {copied ? t('admin.copied') : t('admin.copy')}
            </button>
            <button type="button" className="vemto-btn vemto-btn--primary" onClick={close}>
              {t('admin.done')}
            </button>
          </>
        }
      >
        <p className="vm-members__hint">{t('admin.credsHint')}</p>
        <div className="vemto-dlg__creds">
          <div>
            <span className="vemto-dlg__credlbl">{t('admin.memberLogin')}</span>
            <strong data-cred="login">{created.login}</strong>
          </div>
          <div>
            <span className="vemto-dlg__credlbl">{t('admin.memberPassword')}</span>
            <strong data-cred="password">{created.password}</strong>
          </div>
        </div>
      </MemberDialogFrame>
    );
  }

  return (
    <MemberDialogFrame
      icon={<UserPlusIcon />}
      title={t('admin.addMember')}
      closeLabel={t('admin.cancel')}
      busy={busy}
      error={error}
      onClose={close}
      onSubmit={() => void create()}
      footer={
        <>
          <button type="button" className="vemto-btn vemto-btn--ghost" disabled={busy} onClick={close}>
            {t('admin.cancel')}
          </button>
          <button type="submit" className="vemto-btn vemto-btn--primary" disabled={busy}>
            {busy ? t('admin.creating') : t('admin.create')}
          </button>
        </>
      }
    >
      <FormField label={t('admin.memberName')}>
        <input name="member_name" autoFocus value={name} onChange={(e) => setName(e.target.value)} />
      </FormField>
      <FormField label={t('admin.memberLogin')}>
        <input
          name="member_login"
          autoComplete="off"
          spellCheck={false}
          placeholder={SAMPLE_LOGIN}
          value={login}
          onChange={(e) => setLogin(e.target.value)}
        />
      </FormField>
      <PasswordRow
        label={t('admin.memberPassword')}
        value={password}
        generateLabel={t('admin.generate')}
        onChange={setPassword}
        onGenerate={() => setPassword(generateMemberPassword())}
      />
    </MemberDialogFrame>
  );
}
