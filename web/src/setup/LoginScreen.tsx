import { type FormEvent, useId, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { invokeCommand } from '../bridge/invoke';
import type { SessionView } from '../bridge/records';
import { AlertIcon, AtSignIcon, LockIcon } from '../components/icons';
import { type LoginFailure, loginFailure } from './loginFailure';
import { SetupFrame } from './SetupFrame';

type Props = {
  onLoggedIn: (session: SessionView) => void;
  onBack?: () => void;
};

// The sign-in form. The password goes to the process exactly as typed and is never logged.
export function LoginScreen({ onLoggedIn, onBack }: Props) {
  const { t } = useTranslation('auth');
  const [identifier, setIdentifier] = useState('');
  const [password, setPassword] = useState('');
  const [error, setError] = useState<LoginFailure | null>(null);
  const [submitting, setSubmitting] = useState(false);
  const running = useRef(false);
  const errorId = useId();
  // A refusal of the account ties the password field to the message; wrong credentials also mark it.
  const tied = error?.aboutAccount === true;

  const submit = async (e: FormEvent) => {
    e.preventDefault();
    if (running.current) return;
    running.current = true;
    setError(null);
    setSubmitting(true);
    try {
      const session = await invokeCommand('login', {
        email: identifier.trim(),
        password,
        businessId: null,
      });
      onLoggedIn(session);
    } catch (failure) {
      setError(loginFailure(t, failure));
    } finally {
      running.current = false;
      setSubmitting(false);
    }
  };

  return (
    <SetupFrame onBack={onBack} backDisabled={submitting}>
      <form className="login-card" onSubmit={submit}>
        <h1 className="login-title">{t('login.title')}</h1>
        <p className="login-sub">{t('login.subtitle')}</p>
        <p className="login-sub">{t('login.browserSync')}</p>
        <div className="auth-form">
          {error !== null ? (
            <div className="auth-err" role="alert">
              <AlertIcon />
              <span className="auth-err__text">
                <span id={errorId}>{error.sentence}</span>
                {error.detail ? <span className="failure-notice__detail service-text">{error.detail}</span> : null}
              </span>
            </div>
          ) : null}
          <label className="auth-field">
            <span className="auth-field-lbl">{t('login.identifier')}</span>
            <span className="auth-input">
              <AtSignIcon className="auth-input-ic" />
              <input
                type="text"
                name="identifier"
                autoComplete="username"
                placeholder={t('common:feedback.contactPlaceholder')}
                autoFocus
                value={identifier}
                onChange={(e) => setIdentifier(e.target.value)}
              />
            </span>
          </label>
          <label className="auth-field">
            <span className="auth-field-lbl">{t('login.password')}</span>
            <span className="auth-input">
              <LockIcon className="auth-input-ic" />
              <input
                type="password"
                name="password"
                autoComplete="current-password"
                placeholder="••••••••"
                aria-invalid={error?.wrongCredentials || undefined}
                aria-describedby={tied ? errorId : undefined}
                value={password}
                onChange={(e) => setPassword(e.target.value)}
              />
            </span>
          </label>
          <button type="submit" className="auth-btn" disabled={submitting}>
            {submitting ? t('login.submitting') : t('login.submit')}
          </button>
        </div>
      </form>
    </SetupFrame>
  );
}
