import { useTranslation } from 'react-i18next';
import { ArrowRightIcon, MailIcon, UserIcon } from '../components/icons';
import { WorkspacePicker } from '../components/WorkspacePicker';
import type { SessionView } from '../bridge/records';

type Props = {
  session: SessionView | null;
  pickerLocked: boolean;
  signOutPending: boolean;
  onSelectWorkspace: (id: string) => Promise<unknown>;
  onSignOut: () => void;
  onSetUpAccount: () => void;
};

// A label that may wrap, with the arrow kept on the line of its last word.
function LabelWithArrow({ text }: { text: string }) {
  const lastSpace = text.lastIndexOf(' ') + 1;
  return (
    <>
      {text.slice(0, lastSpace)}
      <span className="account-link__end">
        {text.slice(lastSpace)}
        <ArrowRightIcon />
      </span>
    </>
  );
}

export function AccountBox({ session, pickerLocked, signOutPending, onSelectWorkspace, onSignOut, onSetUpAccount }: Props) {
  const { t } = useTranslation();
  if (!session) {
    return (
      <div className="account-box">
        <div className="account-row" title={t('account.localTooltip')}>
          <UserIcon className="account-ic" />
          <span className="account-text">{t('account.local')}</span>
        </div>
        <button type="button" className="account-link" title={t('account.setupAgainTooltip')} onClick={onSetUpAccount}>
          <LabelWithArrow text={t('account.setupAgain')} />
        </button>
      </div>
    );
  }
  return (
    <div className="account-box">
      <div className="account-row" title={session.email}>
        <MailIcon className="account-ic" />
        <span className="account-text">{session.email}</span>
      </div>
      {session.workspaces.length > 1 ? (
        <WorkspacePicker
          key={session.business_id ?? ''}
          compact
          workspaces={session.workspaces}
          current={session.business_id}
          locked={pickerLocked}
          onSelect={onSelectWorkspace}
        />
      ) : null}
      <button type="button" className="account-link" disabled={signOutPending} onClick={onSignOut}>
        {t('account.signOut')}
      </button>
    </div>
  );
}
