# bash completion of wrt84-servokit-cli: commands, their words and the options. Plain bash, so
# that it works with or without the bash-completion package's helpers.

_wrt84_servokit_cli() {
    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]} cword=$COMP_CWORD
    local -a words=("${COMP_WORDS[@]}")
    COMPREPLY=()

    local commands="list discover status id margins settings page-count clean print recover-skew align set-address send-job report check fleet help version"
    # The words of the fleet command; help takes the commands but check and fleet, which have their own.
    local fleet_words="add import export list scan status watch history alerts remove page-count help"
    local help_words=${commands/check fleet /}
    local options="--usb --lan --json --compact --yes --quiet --timeout --lang --trace --record --settings-dir --help --version"

    case $prev in
    --lan | --timeout | --interval | --skew-tolerance | --warning | --critical | --range | --since)
        return
        ;;
    --lang)
        COMPREPLY=($(compgen -W "en de" -- "$cur"))
        return
        ;;
    --usb)
        # The path is optional: a device, or the command.
        if [[ $cur == /* ]]; then
            COMPREPLY=($(compgen -G "${cur}*"))
            return
        fi
        ;;
    --record | --password-file | --out | --fleet-db)
        compopt -o filenames 2>/dev/null
        COMPREPLY=($(compgen -f -- "$cur"))
        return
        ;;
    --settings-dir)
        compopt -o filenames 2>/dev/null
        COMPREPLY=($(compgen -d -- "$cur"))
        return
        ;;
    --pps)
        COMPREPLY=($(compgen -W "low medium high auto" -- "$cur"))
        return
        ;;
    --skew-check | --preload | --slow-edge)
        COMPREPLY=($(compgen -W "on off" -- "$cur"))
        return
        ;;
    esac

    # The command and its first word, skipping options and their values.
    local i command="" sub=""
    for ((i = 1; i < cword; i++)); do
        case ${words[i]} in
        --lan | --timeout | --interval | --lang | --record | --settings-dir | --password-file | --out | --pps | \
            --skew-tolerance | --skew-check | --preload | --slow-edge | --warning | --critical | --fleet-db | \
            --range | --since)
            ((i++))
            ;;
        --usb)
            [[ ${words[i + 1]} == /* ]] && ((i++))
            ;;
        -*) ;;
        *)
            if [[ -z $command ]]; then
                command=${words[i]}
            elif [[ -z $sub ]]; then
                sub=${words[i]}
            fi
            ;;
        esac
    done

    if [[ $cur == -* ]]; then
        case $command in
        discover) options+=" --multicast" ;;
        check) options="--lan --warning --critical --help" ;;
        fleet) options="--json --fleet-db --range --interval --since --open --help" ;;
        status) options+=" --watch --interval" ;;
        settings) [[ $sub == set ]] && options+=" --pps --skew-check --skew-tolerance --preload --slow-edge --password-file" ;;
        esac
        COMPREPLY=($(compgen -W "$options" -- "$cur"))
        return
    fi

    if [[ -z $command ]]; then
        COMPREPLY=($(compgen -W "$commands" -- "$cur"))
        return
    fi
    [[ -n $sub ]] && return
    case $command in
    margins | settings) COMPREPLY=($(compgen -W "get set" -- "$cur")) ;;
    clean) COMPREPLY=($(compgen -W "auto strong" -- "$cur")) ;;
    print) COMPREPLY=($(compgen -W "nozzle network spit" -- "$cur")) ;;
    align) COMPREPLY=($(compgen -W "1 2" -- "$cur")) ;;
    fleet) COMPREPLY=($(compgen -W "$fleet_words" -- "$cur")) ;;
    help) COMPREPLY=($(compgen -W "$help_words" -- "$cur")) ;;
    send-job)
        compopt -o filenames 2>/dev/null
        COMPREPLY=($(compgen -f -- "$cur"))
        ;;
    esac
}
complete -F _wrt84_servokit_cli wrt84-servokit-cli
