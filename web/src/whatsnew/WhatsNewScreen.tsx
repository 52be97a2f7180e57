import { useTranslation } from 'react-i18next';
import { FeedbackForm } from './FeedbackForm';
import { MyFeedbackList } from './MyFeedbackList';
import { releaseNotes, releaseNotesFor, sortReleaseVersions } from '../i18n/releaseNotes';

type Props = { version: string; email: string; signedIn: boolean; onRepliesSeen: () => void };

// Feedback to the makers, the user's earlier feedback with replies, and the release notes.
export default function WhatsNewScreen({ version, email, signedIn, onRepliesSeen }: Props) {
  const { t, i18n } = useTranslation();
  const versions = sortReleaseVersions(releaseNotes);
  const language = i18n.resolvedLanguage || i18n.language || 'en';
  return (
    <div className="vm-whatsnew">
      <div>
        <h2 className="vm-whatsnew__title">{t('whatsNew.title')}</h2>
        <p className="muted">{t('whatsNew.sub')}</p>
      </div>
      <section className="vemto-card vm-whatsnew__card">
        <h2 className="vm-whatsnew__version">{t('feedback.title')}</h2>
        <p className="muted">{t('feedback.sub')}</p>
        <FeedbackForm version={version} email={email} />
      </section>
      {signedIn ? <MyFeedbackList onRepliesSeen={onRepliesSeen} /> : null}
      {versions.length === 0 ? <p className="muted">{t('whatsNew.empty')}</p> : null}
      {versions.map((v) => (
        <section key={v} className="vemto-card vm-whatsnew__card" data-version={v}>
          <div className="vm-flex">
            <h3 className="vm-whatsnew__version">v{v}</h3>
            {v === version ? <span className="vm-whatsnew__installed">{t('whatsNew.installed')}</span> : null}
          </div>
          <ul className="vm-whatsnew__items">
            {(releaseNotesFor(v, language) ?? []).map((item) => (
              <li key={item}>{item}</li>
            ))}
          </ul>
        </section>
      ))}
    </div>
  );
}
