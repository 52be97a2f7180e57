import type { RosterEntry } from '../../bridge/records';
import { UserText } from '../../components/UserText';
import { shownText } from '../../format/isolate';
import { initialsOf, paletteOf, presenceOf } from './adminFunctions';

// The name cell of a roster row: avatar with initials and presence dot, the name, and the
// "You" badge when `youLabel` is given (the caller looks it up once for the whole table), which
// goes under the name where the row is short of room. In small windows the login moves under the
// name too, and its column goes.
export function MemberName({ entry, index, youLabel }: { entry: RosterEntry; index: number; youLabel?: string }) {
  const colours = paletteOf(index);
  return (
    <div className="vm-adminboard__name">
      <span className="vm-adminboard__avatar" style={{ background: colours.bg, color: colours.fg }}>
        {initialsOf(entry.display_name)}
        <span className={`vm-adminboard__dot vm-adminboard__dot--${presenceOf(entry.last_seen)}`} />
      </span>
      <span className="vm-adminboard__who">
        <bdi className="vm-adminboard__label" title={shownText(entry.display_name)}>
          {shownText(entry.display_name)}
        </bdi>
        {youLabel ? (
          <span className="vemto-badge" style={{ background: colours.bg, color: colours.fg }}>
            {youLabel}
          </span>
        ) : null}
        <UserText lines={1} className="vm-adminboard__under">
          {loginOf(entry)}
        </UserText>
      </span>
    </div>
  );
}

const loginOf = (entry: { email: string; username: string }) => entry.email || entry.username;

// The login column of a roster: the first to give way (cut, with the whole login as its tooltip)
// where the row is short of room, and gone in small windows.
export function MemberLoginCell({ entry }: { entry: RosterEntry }) {
  return (
    <td className="vm-adminboard__login">
      <UserText lines={1}>{loginOf(entry)}</UserText>
    </td>
  );
}
